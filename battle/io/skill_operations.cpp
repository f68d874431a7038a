// Skills through the battle's game-data interface: their names and costs, whether they can be
// used, the preview that marks the floor, and the use handed to the top node as a turn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "battle/act/orders/actors/movement_orders.h"
#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/io/io_support.h"
#include "battle/io/modal_openers.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/context/use_context.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/skills.h"
#include "battle/unit/valet.h"
#include "data/items/item_text.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::battle {
namespace {

constexpr std::int32_t kStandardAttack = 0x22FFFFFF;
constexpr std::int32_t kShotKind = 1;
constexpr std::uint32_t kOrange = 0xFFFF8000u;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
// Far from any ordinary cell, so a parked unit is out of reach of area tests around the player.
constexpr std::int32_t kParkedCoordinate = 327670;
constexpr std::int32_t kEffectBit = 0x800000;
// A skill with an effect of this kind shows its third name while a companion made for it is out.
constexpr std::int32_t kCompanionNameEffect = 75;

// Reads flags straight from the record's memory. The offset is not checked, so it must lie inside
// skillinf_t.
std::uint8_t skill_byte(const info::skillinf_t& skill, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(&skill)[offset];
}
bool substitutes_attack(const info::skillinf_t& skill) { return (skill_byte(skill, 0x54) & 0x80) != 0; }

bool has_effect_kind(std::int32_t skill_id, std::int32_t kind) {
  // A skill's effects are filed under its id with bit 23 set: skill 0x22000010 has its effects
  // under 0x22800010. An empty range simply yields false.
  const std::span<const info::skillinf_t> effects = info::equal_range_skillinf(skill_id | kEffectBit);
  return std::any_of(effects.begin(), effects.end(),
                     [kind](const info::skillinf_t& effect) { return effect.effect_kind == kind; });
}

// A companion on the floor made with `value` as its stored value.
bool companion_with_value(const system_t& system, std::int32_t value) {
  return std::any_of(system.units.begin(), system.units.end(), [value](const auto& entry) {
    // The cast gives null for an empty entry as well as for a unit that is no valet, so both are
    // skipped.
    const auto* valet = dynamic_cast<const unit::valet_unit_t*>(entry.second.get());
    return valet != nullptr && valet->stored_value == value;
  });
}

// The unit's area moved to start at `origin`, its size kept.
void move_area(unit::unit_t& unit, grid_point_t origin) {
  const std::int32_t width = unit.area.x1 - unit.area.x0;
  const std::int32_t depth = unit.area.z1 - unit.area.z0;
  unit::set_area(unit, {origin.x, origin.z, origin.x + width, origin.z + depth});
}

// Units moved out of the preview's way, put back whatever happens.
class parked_units_t {
 public:
  parked_units_t() = default;
  // A copy would hold the same units and move them back a second time, so copying is ruled out.
  parked_units_t(const parked_units_t&) = delete;
  parked_units_t& operator=(const parked_units_t&) = delete;
  ~parked_units_t() {
    for (const auto& [unit, origin] : parked_) move_area(*unit, origin);
  }
  void park(const std::shared_ptr<unit::unit_t>& unit) {
    // The origin must be saved before the move. Park a unit only once per guard: a second call
    // would save the parked cell as its origin, and as the destructor restores in order, that cell
    // would win. The shared pointer keeps the unit alive until then.
    parked_.emplace_back(unit, grid_point_t{unit->area.x0, unit->area.z0});
    move_area(*unit, {kParkedCoordinate, kParkedCoordinate});
  }

 private:
  std::vector<std::pair<std::shared_ptr<unit::unit_t>, grid_point_t>> parked_;
};

// Whether a unit is seen from the player: the scope test of the target resolution is not built
// yet, so a unit in the player's room or within its vision range counts as seen.
bool in_scope(system_t& system, const unit::unit_t& player, const unit::unit_t& unit, std::int32_t room,
              const unit::vision_t& vision) {
  const grid_rect_t own = unit::current_area(player);
  const grid_rect_t other = unit::current_area(unit);
  // A room of -1 means the player stands in no room, so only the distance below can then make a
  // unit seen.
  if (room >= 0 && system.stratum && system.stratum->structure &&
      system.stratum->structure->room_index_at({other.x0, other.z0}) == room) {
    return true;
  }
  // The larger of the two axis distances, taken between the areas' first corners: (3, 4) and (5,
  // 9) are 5 apart, which needs a vision range of at least 5.
  const std::int32_t distance = std::max(std::abs(other.x0 - own.x0), std::abs(other.z0 - own.z0));
  return distance <= vision.range;
}

}  // namespace

io_t::skill_preview_t io_t::prepare_skill_use(const info::skillinf_t* skill) {
  return prepare_skill_use_ex(skill, nullptr);
}

io_t::skill_preview_t io_t::prepare_skill_use_ex(const info::skillinf_t* skill, const info::skillinf_t*) {
  skill_preview_t preview;
  const auto unit = player();
  // Without a player, skill or floor structure the preview goes back untouched, with no plan.
  if (!unit || skill == nullptr || !system->stratum || !system->stratum->structure) return preview;
  stratum::floor_structure_t& structure = *system->stratum->structure;
  const grid_rect_t area = unit::current_area(*unit);
  const std::int32_t room = structure.room_index_at({area.x0, area.z0});
  // Passive 29 replaces the unit's own vision with range 0 and see_all set. The parking step below
  // then runs even inside a room, and only units in that room or on the player's cell count as
  // seen.
  unit::vision_t vision = unit->has_passive(29) ? unit::vision_t{0, true} : unit->get_vision();
  {
    // Lives only in this inner block, so the units are back in place before the plan is built.
    parked_units_t parked;
    if (room == -1 || vision.see_all) {
      const bool others_only = (skill_byte(*skill, 0x52) & 0x20) != 0;
      const bool all_but_player = (skill_byte(*skill, 0x53) & 0x08) != 0;
      for (const auto& [serial, other] : system->units) {
        if (!other || other == unit) continue;
        const std::uint8_t byte_a = static_cast<std::uint8_t>(other->type & 0xFF);
        // The others_only flag wins and admits only a low type byte of 0; otherwise all_but_player
        // admits any with bit 0 clear. Type 0x0102 has low byte 0x02, so it passes the second test
        // but not the first. With neither flag nothing is parked.
        const bool candidate = others_only ? byte_a == 0 : all_but_player && (byte_a & 0x01) == 0;
        if (candidate && !in_scope(*system, *unit, *other, room, vision)) parked.park(other);
      }
    }
    // The target resolution is not built yet: no entry reaches a cell, so the marks stay empty.
  }
  // The plan holds the floor drawings behind an untyped pointer. It is this array, or a pair
  // wrapped around it once an arrow is added, so its real type depends on the path taken.
  auto plan = std::make_shared<std::array<std::shared_ptr<void>, 4>>();
  (*plan)[0] = structure.grid_outline();
  (*plan)[1] = structure.squares({}, kOrange);
  (*plan)[2] = structure.squares({}, kYellow);
  (*plan)[3] = structure.boxes({});
  preview.plan = plan;
  if (skill->effect_kind != kShotKind || !system->view) return preview;

  const std::int32_t dir = unit->dir;
  const float reach = skill->factors[0];
  const bool short_shot = std::fabs(reach) < 1.0f;
  // With params[0] of 5, a reach of 0.5 gives 4.1, capped to 4.0 for directions 0, 1 and 7 and to
  // 3.75 for 3, 4 and 5; directions 2 and 6 keep 4.1. A reach of 2 gives 4.85, which becomes 3.88
  // for direction 0 and 5.82 for direction 4.
  float length = static_cast<float>(skill->params[0]) - (short_shot ? 0.9f : 0.15f);
  if (short_shot) {
    if (dir == 0 || dir == 1 || dir == 7) length = std::min(length, 4.0f);
    if (dir == 3 || dir == 4 || dir == 5) length = std::min(length, 3.75f);
  } else {
    if (dir == 0) length *= 0.8f;
    if (dir == 4) length *= 1.2f;
  }
  const grid_point_t& step = dir_step(static_cast<std::uint32_t>(dir));
  const float_point_t tile = grid_point_to_float({area.x0, area.z0});
  // The arrow starts 0.35 of a step ahead of the player's cell. The second argument is 3.75 for a
  // short shot, equal to that of the end point, and 7.5 for the others.
  const world_point_t start =
      grid_to_world({tile.x + 0.35f * step.x, tile.z + 0.35f * step.z}, (short_shot ? 0.75f : 1.5f) * 5.0f);
  const world_point_t end = grid_to_world({tile.x + length * step.x, tile.z + length * step.z}, 3.75f);
  // A negative reach has no real power; it draws as the smallest arrow.
  const float value = reach > 0.0f ? std::max(std::pow(reach, 0.8333333f), 0.01f) : 0.01f;
  // The value grows more slowly than the reach above 1: a reach of 2 gives about 1.78. If no arrow
  // comes back, the preview keeps its floor marks alone.
  std::shared_ptr<void> arrow = system->view->make_arrow(start, end, value);
  if (!arrow) return preview;
  // The old plan moves into the pair before the pair replaces it, so the floor marks live as long
  // as the arrow.
  preview.plan = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
      std::move(preview.plan), std::move(arrow));
  if (dir == 3 || dir == 4 || dir == 5) preview.below = true;
  return preview;
}

string_t io_t::get_display_name(int32_t id, const info::skillinf_t* skill) {
  const auto unit = player();
  // Names are tried in order: the substitute attack's, the companion's, then the skill's first
  // name. A set flag or an empty attack name falls through to the next source.
  if (skill != nullptr && substitutes_attack(*skill) && unit) {
    const unit::attack_profile_t substitute = unit->query_attack_profile();
    if (!substitute.flag) {
      const string_t& name = get_bt_text(8, substitute.attack_id);
      if (!name.empty()) return name;
    }
  }
  const string_t& companion_name = get_bt_text_at(1, id, 3);
  // The cheap text test comes first, so effects and units are searched only for skills that have a
  // third name.
  if (!companion_name.empty() && has_effect_kind(id, kCompanionNameEffect) &&
      companion_with_value(*system, id)) {
    return companion_name;
  }
  return get_bt_text_at(1, id, 1);
}

bool io_t::find_usable_skill(const info::skillinf_t* skill) {
  const auto unit = player();
  if (skill == nullptr || !unit || !logic::check_skill_usable(*unit, *skill, false)) return false;
  // Passing the usability check is not enough: the skill must also be in the system's devil skill
  // list, where the first entry with its id decides by its active flag.
  for (const info::skill_ref_t& entry : system->get_devil_skills().skills) {
    if (entry.entry != nullptr && entry.entry->skill_id == skill->id) return entry.active;
  }
  return false;
}

// Runs through run_item_use with an extra value of 0, while use_skill_level submits its context to
// the main node.
int32_t io_t::use_skill(const info::skillinf_t* skill, frame_t) {
  const auto unit = player();
  if (skill == nullptr || !unit) return refused;
  logic::use_context_t use(skill, 0, {}, 0);
  return run_item_use(use);
}

string_t io_t::get_deviltry_text(const info::skillinf_t* skill) {
  if (skill == nullptr) return {};
  for (const info::deviltryinf_t& devil : fld_table<info::deviltryinf_t>().records()) {
    if (devil.id != skill->id) continue;
    std::uint16_t cost = 0;
    // Copies the 16-bit cost at byte 4 of the record; memcpy avoids any alignment demand on that
    // address. A cost of 0 yields an empty text, just like a skill without a record.
    std::memcpy(&cost, reinterpret_cast<const std::uint8_t*>(&devil) + 4, sizeof cost);
    if (cost == 0) return {};
    string_t text = data::format_data_text(get_bt_text_at(0, 132, 0), nullptr, cost);
    text += string_t("  ");
    return text;
  }
  return {};
}

bool io_t::can_use_skill(const info::skillinf_t* skill) {
  const auto unit = player();
  if (skill == nullptr || !unit) return false;
  // The standard attack is judged by its own rule and never reaches the cost check. Any other
  // skill needs only to be affordable here; the wider check belongs to find_usable_skill.
  if (substitutes_attack(*skill) && skill->id == kStandardAttack) return logic::can_standard_attack(*unit);
  if (!logic::skill_affordable(*unit, *skill)) return false;
  return true;
}

int32_t io_t::use_skill_level(const info::skillinf_t* skill, int32_t extra, frame_t) {
  const auto unit = player();
  const std::shared_ptr<main_t> node = main.lock();
  if (skill == nullptr || !unit || !node) return refused;
  logic::use_context_t use(skill, extra, {}, 0);
  // The context is a local, so its pointer is valid only during this call. The result is
  // `scheduled` whatever the submission does.
  node->submit_command(unit, io_support::dash_flag(*unit), &use);
  return scheduled;
}

int32_t io_t::use_skill_or_attack(const info::skillinf_t* skill, frame_t frame) {
  const auto unit = player();
  const std::shared_ptr<main_t> node = main.lock();
  if (skill == nullptr || !unit || !node) return refused;
  // Both the substitute bit and the standard attack id are needed for a plain attack; everything
  // else goes through use_skill.
  if (!substitutes_attack(*skill) || skill->id != kStandardAttack) return use_skill(skill, frame);
  submit_attack(*node, unit, io_support::dash_flag(*unit));
  node->swallow_repeat = true;
  return scheduled;
}

namespace {

// The turn's orders played and the command wait left, as every command submission ends.
void hand_over_turn(main_t& main, act::orders_t&& orders, std::int32_t command) {
  // Orders are played before they are given back, since giving back moves the list away. An empty
  // list skips the playing, but the command is still recorded and the wait still closed.
  save_pending() = true;
  if (!orders.empty()) act::play_orders(main.system->view.get(), orders);
  act::give_back_orders(std::move(orders));
  main.last_command = command;
  main.after_step_phase = 0;
  // No input state reaches this function, so the win flow gets a default one with `fresh` cleared.
  // The command wait flag drops only after that flow has run.
  inputter::state_t state;
  end_command_input(main, state, false);
  main.command_wait = false;
  main.system->boost(0.1);
}

}  // namespace

void submit_attack(main_t& main, const std::shared_ptr<unit::unit_t>& player, bool dash) {
  main.menu_latch = false;
  // Both hooks may be unset. Without step_turn or a player no orders arise, yet the hand-over
  // still ends the wait, recorded as command 3.
  const turn_logic_t& logic = turn_logic();
  if (logic.prepare_turn) logic.prepare_turn(*main.system);
  act::orders_t orders;
  if (logic.step_turn && player) orders = logic.step_turn(*main.system, *player, dash, nullptr);
  hand_over_turn(main, std::move(orders), 3);
}

void submit_wait(main_t& main, const std::shared_ptr<unit::unit_t>& player, bool dash,
                 std::int32_t bag_index) {
  main.menu_latch = false;
  const turn_logic_t& logic = turn_logic();
  if (logic.prepare_turn) logic.prepare_turn(*main.system);
  // Raised before step_turn runs, so the turn's own orders already see the new serial.
  ++act::event_serial();
  act::orders_t orders;
  if (logic.step_turn && player) {
    orders = logic.step_turn(*main.system, *player, dash, nullptr);
    // Added after the turn's own orders, so it stands last in the list, and a wait that was
    // stepped always has something to play. It carries the bag index along with the player's
    // serial.
    orders.push_back(std::make_shared<act::still_t>(player->serial, bag_index));
  }
  hand_over_turn(main, std::move(orders), 2);
}

}  // namespace velkor::battle
