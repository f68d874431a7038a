/*
 * Builds and tears down the root object of a battle and keeps the process-wide hooks it calls. The
 * constructor makes the view, seeds the generators from the scripts' integers, resets cached data
 * and publishes a presence record before activating. The destructor withdraws that record, updates
 * the active companions and hands resources to Lua. The view maker is consulted only during
 * construction, so it must be installed before make_system, while the two tests are looked up at
 * each use.
 */
#include "battle/core/event_serial.h"
#include "battle/core/system.h"

#include "battle/core/unit_walk.h"

extern "C" {
#include <lua.h>
}

#include "battle_records/battle_presence.h"
#include "battle/core/recording_view.h"
#include "battle/core/turn_memory.h"
#include "battle_records/difficulty_records.h"
#include "battle_records/weighted_pick.h"
#include "data/sections/backuped_resource.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_prices.h"
#include "model/field_setting.h"
#include "lua/script_variables.h"

namespace velkor::battle {

namespace {

constexpr std::int32_t kInvalidCoordinateValue = static_cast<std::int32_t>(0x80000000u);

// A function-local static is built on first use, so a hook can be installed even while other
// globals are still being initialised.
std::function<bool(main_t&)>& alert_pause_test() {
  static std::function<bool(main_t&)> test;
  return test;
}

std::function<bool(system_t&, std::int32_t)>& throw_test() {
  static std::function<bool(system_t&, std::int32_t)> test;
  return test;
}

view_maker_t& view_maker() {
  static view_maker_t maker;
  return maker;
}

std::int32_t script_int(std::size_t index) {
  const std::vector<std::int32_t>& ints = data::ivalues();
  return index < ints.size() ? ints[index] : 0;
}

// Reads integer 12, hence the need for 13 entries. 0x25100008 gives 1 and 0x2510000A gives 3; a
// shorter list or another floor gives 0.
std::int32_t start_kind() {
  if (data::ivalues().size() < 13) return 0;
  const std::uint32_t floor = static_cast<std::uint32_t>(script_int(12));
  if (floor == 0x25100008u || floor == 0x25100009u) return 1;
  if (floor == 0x2510000Au) return 3;
  return 0;
}

}  // namespace

void install_alert_pause_test(std::function<bool(main_t&)> test) { alert_pause_test() = std::move(test); }
void install_view_maker(view_maker_t maker) { view_maker() = std::move(maker); }
void install_throw_test(std::function<bool(system_t&, std::int32_t)> test) { throw_test() = std::move(test); }

bool system_t::can_throw(std::int32_t bag_index) { return throw_test() && throw_test()(*this, bag_index); }

std::shared_ptr<system_t> make_system(bool refresh_player, bool mp_gained) {
  return pre_shared::make<system_t>(refresh_player, mp_gained);
}

process::stepping::process_t<system_t>& battle_process() {
  static process::stepping::process_t<system_t> process("Battle");
  return process;
}

system_t* current_system() {
  process::stepping::process_t<system_t>& process = battle_process();
  if (process.body == nullptr) return nullptr;
  return static_cast<system_t*>(process.body->core);
}

std::uint64_t& companion_generation() {
  static std::uint64_t generation = 0;
  return generation;
}

std::shared_ptr<graphic::raw_camera_t> default_raw_camera() {
  static graphic::raw_camera_t camera;
  // The deleter does nothing because the camera is static. All callers share this one record, so a
  // change made through one pointer shows through the others.
  return std::shared_ptr<graphic::raw_camera_t>(&camera, [](graphic::raw_camera_t*) {});
}

// Takes target x, y, z and yaw from `look`, pitch and distance from `orbit`. A new record replaces
// the pointer, so whoever still holds the former one keeps its old values.
void set_raw_camera(std::shared_ptr<graphic::raw_camera_t>& camera, const float look[4], const float orbit[2]) {
  auto made = std::make_shared<graphic::raw_camera_t>();
  made->targetX = look[0];
  made->targetY = look[1];
  made->targetZ = look[2];
  made->yaw = look[3];
  made->pitch = orbit[0];
  made->distance = orbit[1];
  camera = std::move(made);
}

void set_field_persistence(std::shared_ptr<_FLDPERS>& persistence, const float values[4]) {
  auto made = std::make_shared<_FLDPERS>();
  made->fov = values[0];
  made->aspect = values[1];
  made->near = values[2];
  made->far = values[3];
  persistence = std::move(made);
}

// Members are initialised in the order the class declares them: `difficulty` must stay ahead of
// `conditions`, which is built from it.
system_t::system_t(std::weak_ptr<core::core_t> self, bool refresh_player, bool gained)
    : core::stepping::core_t(std::move(self), static_cast<core::has_3d_t*>(this), static_cast<core::has_adv_t*>(this)),
      core::has_3d_t(this),
      core::has_adv_t(this),
      difficulty(info::find_difficultyinf(GetScriptVar("Difficulty"))),
      seeds(seed_battle_seeds(data::ivalues())),
      conditions(difficulty),
      stratum(std::make_unique<stratum_t>()),
      next_serial(std::make_unique<std::int32_t>(1)),
      stop_weight_scale(std::numeric_limits<double>::quiet_NaN()),
      longest_appear_time(std::numeric_limits<double>::quiet_NaN()) {
  // The maker receives a system whose constructor is still running: floor_state, floor_event and
  // make_context are not set yet, so it must not read them.
  view = view_maker() ? view_maker()(*this) : std::make_unique<Interface::recording_view_t>(*advancers);
  act::event_serial() = 1;
  // A new battle: the weighted picks' memories forget the choices of the last one.
  raise_choice_stamp();

  restored_serials = std::make_unique<std::set<std::int32_t>>();
  floor_state = std::make_unique<floor_state_t>();
  floor_state->start_kind = start_kind();
  floor_event = std::make_unique<std::uint32_t>(0);
  seed_xorshift64(rng_locate, seeds, 0, 3);
  seed_xorshift64(rng_trap, seeds, 30, 13);
  seed_xorshift64(rng_reloc, seeds, 16, 11);
  setup_hold = std::make_shared<int>(0);
  start_hold = std::make_shared<int>(0);
  // Inverted here, while general.initialise_flag below takes the argument as it is.
  refresh_player_pending = !refresh_player;
  mp_gained = gained;
  // Borrowed pointers, like lower_view and general.floor_state below. Replacing the stratum or the
  // serial counter object would leave them dangling unless they are set again.
  make_context = {&seeds, stratum.get(), next_serial.get()};
  lower_view = view.get();
  seed_xorshift64(rng_item, seeds, 2, 5);
  static constexpr std::uint32_t kAcquisitionDiscards[4] = {7, 11, 13, 17};
  // All four read the same seed position, so only the last argument sets their sequences apart.
  for (std::size_t i = 0; i < 4; ++i) seed_xorshift64(rng_acq[i], seeds, 16, kAcquisitionDiscards[i]);
  seed_xorshift64(rng_bomb, seeds, 22, 17);
  trap_rng = &rng_trap;
  general.floor_state = floor_state.get();
  general.conditions = &conditions;
  general.initialise_flag = refresh_player;
  // One behind the counter, so the cache starts out stale. At generation 0 this wraps to the
  // greatest 64-bit value, which still differs.
  devil_skill_generation = companion_generation() - 1;

  life->tokens.push_back(setup_hold);
  life->tokens.push_back(start_hold);

  data::restored_battle_bytes().clear();
  data::invalidate_player_passives();
  data::reset_difficulty_cache();
  data::dungeon_state_holder().get().get_for_write();

  data::set_ivalue(19, kInvalidCoordinateValue);
  data::set_ivalue(20, kInvalidCoordinateValue);
  data::set_ivalue(21, 4);

  static constexpr float kLook[4] = {11.0f, 11.0f, 11.0f, 11.0f};
  static constexpr float kOrbit[2] = {11.0f, 11.0f};
  set_raw_camera(raw_camera, kLook, kOrbit);
  // Reuses the camera's values, so field of view, aspect, near and far all start at 11.
  set_field_persistence(field_persistence, kLook);

  presence_.acquisition_generators = &rng_acq;
  // The callback captures this system and the generators are borrowed, so the record must be
  // withdrawn before the battle goes.
  presence_.save_data = [this](tree_object_writer_t& document) { return save_data(document); };
  install_battle_presence(&presence_);
  activate();
}

system_t::~system_t() {
  // Withdraws only its own record: if another battle has installed one meanwhile, that one stays.
  if (battle_presence() == &presence_) install_battle_presence(nullptr);

  // Companions that leave at the battle's end drop out of the active set.
  data::int_set_section_t& active = data::active_valets_section();
  std::set<std::int32_t>& ids = active.modify();
  for_each_companion(*this, [&ids](const std::shared_ptr<unit::npc_unit_t>& valet) {
    if (valet->has_passive(131)) ids.erase(unit::info_int(valet->base_info, 0));
    return false;
  });

  // Has to run in the destructor's body, while `implement` still holds its resource; members and
  // bases are released after it.
  backup_resources();

  initial = false;
  data::restored_battle_bytes().clear();
}

// The models and textures of this battle stay held by the scripts into the next one.
void system_t::backup_resources() {
  auto* state = static_cast<lua_State*>(live_lua_state());
  std::vector<std::shared_ptr<void>> resources;
  if (implement) resources.push_back(implement);
  // Without a Lua state nothing is kept, and the local list lets go of its reference on return.
  if (state == nullptr) return;
  const std::shared_ptr<btl_backuped_resource_t> backup = data::make_backuped_resource(std::move(resources));
  backup->push(state);
  // Replaces the global's former value, so the previous backup is no longer held through it, and
  // pops the new one off the stack.
  lua_setfield(state, LUA_GLOBALSINDEX, "btl_backuped_resource");
}

void system_t::on_boost(bool) {}

// Gives 5, or 1 when a running controller's alert test asks for a pause, which also drops
// skip_hold. With skip_always on, the test is not even made and the hold stays.
double system_t::boost_factor() {
  const battle_links_t& shell = battle_links();
  const bool always = shell.skip_always && shell.skip_always();
  if (!always) {
    // The locked pointer keeps the controller alive while the test runs on it.
    const std::shared_ptr<main_t> running = controller.lock();
    if (running && alert_pause_test() && alert_pause_test()(*running)) {
      skip_hold.reset();
      return 1.0;
    }
  }
  return 5.0;
}

}  // namespace velkor::battle
