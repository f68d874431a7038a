/*
 * Implements the shared behaviour of objects placed in a battle and of the units among them:
 * serials, saved keys, random seeds, hp and action tests, controllers, and the hold one unit has
 * on another. Values come from two information records: `info`, which set_info replaces, and
 * `base_info`, which it leaves alone. A hold is one hug_t record, owned through the holder's `hug`
 * and reached weakly through the partner's `hugged_by`; begin_hug makes it and end_hug cuts both
 * links. resolve_links rebuilds it from saved serials, so the partner must already be in the
 * owner's unit table.
 */
#include "battle/unit/object.h"

#include <cmath>
#include <map>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "platform/clock/clock.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::battle::unit {

namespace {

constexpr std::int32_t kConditionStop = 0x24000005;
// Offset of a byte holding several flags: bit 0x20 is read by append_effect_sources, bit 0x02 by
// is_flagged and is_flagged_active.
constexpr std::size_t kFlagByteA = 70;

}  // namespace

// The serial is the counter's low 24 bits with bit 0x20000000 set: counter 5 gives 0x20000005 and
// becomes 6. Serials repeat after 0x01000000 calls. The sum is unsigned so that the largest
// counter wraps instead of overflowing.
std::int32_t take_serial(std::int32_t& counter) {
  const auto value = static_cast<std::uint32_t>(counter);
  counter = static_cast<std::int32_t>(value + 1u);
  return static_cast<std::int32_t>((value & 0x00FFFFFFu) | 0x20000000u);
}

// object_t

object_t::object_t(const object_args_t& args)
    : owner(args.owner), serial(args.serial), attachment(args.attachment), base_info(args.info), info(args.info) {}

object_t::~object_t() = default;

void object_t::write_properties(tree_writer_t& properties) const {
  properties.put_string("unit");
  properties.write_int(serial);
  properties.put_string("race");
  // Taken from base_info, so a unit whose `info` was replaced by set_info still saves its original
  // record's number.
  properties.write_int(info_int(base_info, 0));
}

bool object_t::resolve_links(const std::map<std::int32_t, std::int32_t>&, const std::map<std::int32_t, std::int32_t>&) {
  return false;
}

void object_t::update_actor() { add_actor_entry(attachment); }

basic_string_t<char> object_t::get_name() const { return get_bt_text(1, info_int(info, 0)); }

basic_string_t<char> object_t::get_display_name() const { return get_name(); }

// An object without a name is labelled by its base record's number, such as "R(12)".
basic_string_t<char> object_t::get_label() const {
  basic_string_t<char> name = get_name();
  if (name.length() > 0) return name;
  basic_string_t<char> label;
  label.format("R(%d)", info_int(base_info, 0));
  return label;
}

std::vector<object_t::effect_source_t> object_t::collect_effect_sources(std::int32_t kind) const {
  std::vector<effect_source_t> sources;
  if (can_act(kind)) append_effect_sources(sources, kind);
  return sources;
}

void object_t::append_effect_sources(std::vector<effect_source_t>& sources, std::int32_t kind) const {
  // The test from collect_effect_sources is repeated so that it also holds when this method is
  // called directly.
  if (can_act(kind) && (info_byte(info, kFlagByteA) & 0x20) != 0) sources.push_back({info_int(info, 0), 0, kind});
}

bool object_t::can_act(std::int32_t) const { return true; }

bool object_t::is_active() const { return true; }

void object_t::add_actor_entry(const std::shared_ptr<void>& record) const {
  if (!record || owner == nullptr || !owner->view) return;
  owner->view->attach(serial, record);
}

// has_seeds_t

Xorshift::xorshift_t<64> has_seeds_t::generator() const {
  // seed1 is the upper half: seed1 1 and seed0 2 make 0x0000000100000002. set_generator must split
  // the state the same way.
  return Xorshift::xorshift_t<64>(static_cast<std::uint64_t>(seed1) << 32 | seed0);
}

void has_seeds_t::set_generator(const Xorshift::xorshift_t<64>& generator) {
  seed0 = static_cast<std::uint32_t>(generator.state());
  seed1 = static_cast<std::uint32_t>(generator.state() >> 32);
}

std::uint32_t& reseed_counter() {
  static std::uint32_t counter = 0;
  return counter;
}

// Gives 0 to 12. The counter moves on with each call, so two calls at the same clock value still
// differ: with counter 3 and 550 ticks the count is (3 + 10) % 13 = 0, and the next is 1.
std::uint32_t next_reseed_count() { return (reseed_counter()++ + platform::clock::TickCount() / 55u) % 13u; }

void has_seeds_t::reseed() {
  Xorshift::xorshift_t<64> rng = generator();
  rng.discard(next_reseed_count());
  // generator() returned a separate object, so the advanced state has to be stored back into the
  // seeds.
  set_generator(rng);
}

// unit_t

unit_t::unit_t(const object_args_t& args)
    : object_t(args),
      has_seeds_t(args.seed0, args.seed1),
      type(args.type),
      log(args.log),
      ai(args.ai),
      pc(args.pc),
      hug(args.hug),
      general(args.general) {
  size = info_int(args.info, 16);
  // The upper edges are exclusive: size 2 at cell (4, 7) covers {4, 7, 6, 9}.
  area = {args.cell.x, args.cell.z, wrapping_add(args.cell.x, size), wrapping_add(args.cell.z, size)};
  dir = args.dir;
}

unit_t::~unit_t() = default;

// The order of the tests matters. Kinds 16 and 17 are decided before hp is looked at, so they
// remain possible below 1 hp; kind 22 needs hp but ignores the stop condition; other kinds need
// both.
bool unit_t::can_act(std::int32_t kind) const {
  if (kind == 16 || kind == 17) return !has_condition(kConditionStop);
  if (get_raw_hp() < 1.0) return false;
  if (kind == 22) return true;
  return !has_condition(kConditionStop);
}

std::int32_t unit_t::get_race() const { return info_int(info, 4); }
std::int32_t unit_t::get_display_race() const { return get_race(); }

double unit_t::cap_by_hp(double limit) const {
  const double raw = get_raw_hp();
  return raw >= 1.0 ? std::min(limit, raw) : 0.0;
}

// Raw hp below 1 counts as none, and raw hp may exceed the maximum: 0.9 gives 0, and 50 with a
// maximum of 40 gives 40.
double unit_t::get_hp() const {
  const double raw = get_raw_hp();
  return raw >= 1.0 ? std::min(raw, get_max_hp()) : 0.0;
}

double unit_t::get_max_hp() const { return std::max(1.0, get_status()[0]); }
double unit_t::get_gauge_max_hp() const { return get_max_hp(); }

bool unit_t::has_custom_attack() const { return false; }

status_t unit_t::get_equipment_bonus() const { return compute_equipment_bonus(compute_status()); }

std::vector<std::weak_ptr<unit_t>> unit_t::get_ai_targets() const { return {}; }

// The base version ignores the form and the reserved value. Caches are dropped only on a real
// change, and after both fields are stored, so that nothing is recomputed from the old record.
bool unit_t::set_info(const info::unitinf_t* new_info, std::int32_t, bool new_inactive, std::int32_t) {
  bool changed = new_info != info;
  info = new_info;
  if (inactive != new_inactive) {
    inactive = new_inactive;
    changed = true;
  }
  if (changed) reset_caches();
  return changed;
}

bool unit_t::is_flagged() const { return (info_byte(info, kFlagByteA) & 0x02) != 0; }
bool unit_t::has_condition_19() const { return false; }
bool unit_t::is_flagged_b() const { return is_flagged(); }
bool unit_t::is_flagged_active() const {
  return (info_byte(info, kFlagByteA) & 0x02) != 0 && (info_byte(base_info, 69) & 0x40) == 0;
}
bool unit_t::ai_inactive() const { return false; }
bool unit_t::has_condition_19_b() const { return false; }

void unit_t::reset_caches() {
  forget_passive_answers();
  append_conditions_.reset();
  reset_skill_caches();
}

std::int32_t unit_t::get_peak_level_b() const { return get_peak_level(); }
std::int32_t unit_t::get_bond() const { return 0; }

// The player bit is tested before the npc mark. The cast relies on is_npc_ being set only on
// npc_unit_t objects. A unit that is neither gets a plain log, made on first use.
logic::log_t& unit_t::get_controller() {
  if ((type & 1) != 0) return *get_pc();
  if (is_npc_) return *static_cast<npc_unit_t*>(this)->get_ai();
  if (!log) log = std::make_shared<logic::log_t>();
  return *log;
}

logic::pc_t* unit_t::get_pc() {
  if (!pc) pc = std::make_shared<logic::pc_t>();
  return pc.get();
}

// This query can also write: once passive 27 is gone, the controller's flag is cleared and stays
// cleared.
bool unit_t::alternate_turn_query() {
  logic::pc_t* controller = get_pc();
  if (controller->alternate_turn && !has_passive(27)) controller->alternate_turn = false;
  return controller->alternate_turn;
}

void npc_unit_t::make_ai() { ai = std::make_shared<logic::ai_t>(*this); }

std::vector<logic::cell_t> npc_unit_t::get_waypoints() {
  const std::deque<logic::cell_t>& waypoints = get_ai()->waypoints;
  return {waypoints.begin(), waypoints.end()};
}

// The unit must already be owned by a shared_ptr, so this cannot be called from a constructor;
// begin_hug has the same need for both units.
std::shared_ptr<unit_t> unit_t::shared_unit() {
  return std::static_pointer_cast<unit_t>(shared_from_this());
}

bool unit_t::resolve_links(const std::map<std::int32_t, std::int32_t>& serials,
                           const std::map<std::int32_t, std::int32_t>&) {
  if (!hug) return false;
  if (!hugged_by.expired()) return false;
  // Copied because begin_hug resets `hug` before it makes the new record.
  const hug_t saved = *hug;
  std::int32_t holder_serial = saved.holder_serial;
  std::int32_t partner_serial = saved.partner_serial;
  // A serial that is not in the map is kept as it stands.
  if (auto found = serials.find(holder_serial); found != serials.end()) holder_serial = found->second;
  if (auto found = serials.find(partner_serial); found != serials.end()) partner_serial = found->second;
  // Only the holder rebuilds the hold; in other cases the unit's links are dropped below.
  if (holder_serial == serial && owner != nullptr) {
    const auto partner = owner->units.find(partner_serial);
    if (partner != owner->units.end() && partner->second) {
      const std::shared_ptr<hug_t> rebound = begin_hug(*this, *partner->second);
      // begin_hug filled these from present positions. The saved values replace them so that
      // hug_release_cell answers as before.
      rebound->holder_cell = saved.holder_cell;
      rebound->holder_cell_2 = saved.holder_cell_2;
      rebound->partner_cell = saved.partner_cell;
      rebound->dir = saved.dir;
      return true;
    }
  }
  hug.reset();
  hugged_by.reset();
  return false;
}

// lower_t

lower_t::lower_t(const object_args_t& args) : object_t(args) { point = args.cell; }

// Free operations

grid_rect_t current_area(const unit_t& unit) {
  // Only expired entries at the end are removed, which leaves the newest live override last. The
  // area keeps its extent and moves to that point: {2, 3, 4, 5} with an override at (10, 1)
  // becomes {10, 1, 12, 3}.
  auto& overrides = unit.position_overrides;
  while (!overrides.empty() && overrides.back().expired()) overrides.pop_back();
  if (overrides.empty()) return unit.area;
  const std::shared_ptr<position_override_t> newest = overrides.back().lock();
  const grid_point_t p = newest->point;
  const auto width = static_cast<std::int32_t>(static_cast<std::uint32_t>(unit.area.x1) -
                                               static_cast<std::uint32_t>(unit.area.x0));
  const auto depth = static_cast<std::int32_t>(static_cast<std::uint32_t>(unit.area.z1) -
                                               static_cast<std::uint32_t>(unit.area.z0));
  return {p.x, p.z, wrapping_add(p.x, width), wrapping_add(p.z, depth)};
}

float_point_t area_center(const object_t& object) { return rect_center(object.get_area()); }

std::shared_ptr<unit_t> get_hug_partner(const hug_t& hug) { return hug.partner.lock(); }
std::shared_ptr<unit_t> get_hug_holder(const hug_t& hug) { return hug.holder.lock(); }

bool target_is_set(const target_t& target) { return target.id != 0 || !target.unit.expired(); }

// 1 means the unit is alive in memory, -1 that an id is set without such a unit, and 0 that there
// is no target.
std::int32_t target_state(const target_t& target) {
  if (!target.unit.expired()) return 1;
  return target.id != 0 ? -1 : 0;
}

std::shared_ptr<unit_t> lock_target_unit(const target_t& target) { return target.unit.lock(); }

std::shared_ptr<unit_t> lock_ref_unit(const std::weak_ptr<unit_t>& reference) { return reference.lock(); }

// Works from either side: a held unit gets its holder, a holder gets its partner.
std::shared_ptr<unit_t> lock_hug_unit(const unit_t& unit) {
  if (const std::shared_ptr<hug_t> held_by = unit.hugged_by.lock()) return held_by->holder.lock();
  if (unit.hug) return unit.hug->partner.lock();
  return nullptr;
}

std::shared_ptr<hug_t> begin_hug(unit_t& holder, unit_t& partner) {
  holder.hug.reset();
  partner.hugged_by.reset();
  auto record = std::make_shared<hug_t>();
  record->holder_serial = holder.serial;
  record->holder = holder.shared_unit();
  record->partner_serial = partner.serial;
  record->partner = partner.shared_unit();
  record->holder_cell = {holder.area.x0, holder.area.z0};
  // Equal holder cells mean the holder has not moved, and hug_release_cell then returns the
  // partner's own cell.
  record->holder_cell_2 = record->holder_cell;
  const grid_rect_t partner_area = current_area(partner);
  record->partner_cell = {partner_area.x0, partner_area.z0};
  const float_point_t from = rect_center(current_area(holder));
  const float_point_t to = rect_center(partner_area);
  const float vx = to.x - from.x;
  const float vz = to.z - from.z;
  // Centres within 0.1 of each other give no usable direction, so 0 stays. The added quarter turn
  // makes the angle 0 for a partner lying towards negative z.
  std::int32_t dir = 0;
  if (vx * vx + vz * vz > 0.01f) {
    dir = angle_to_dir(std::atan2(vz, vx) + 1.5707964f);
    if (dir < 0 || dir >= 8) dir = 0;
  }
  record->dir = dir;
  partner.hugged_by = record;
  holder.hug = record;
  return record;
}

std::pair<std::shared_ptr<hug_t>, std::int32_t> begin_hug_facing(unit_t& holder, unit_t& partner) {
  std::shared_ptr<hug_t> record = begin_hug(holder, partner);
  // The opposite of eight directions: 2 gives 6, and 6 gives 10 % 8 = 2.
  const std::int32_t facing = record->dir < 8 ? (record->dir + 4) % 8 : -1;
  return {std::move(record), facing};
}

grid_point_t hug_release_cell(const hug_t& hug) {
  if (hug.holder_cell == hug.holder_cell_2) return hug.partner_cell;
  const grid_point_t& step = dir_step(static_cast<std::uint32_t>(hug.dir));
  return {hug.holder_cell.x + step.x, hug.holder_cell.z + step.z};
}

grid_rect_t hug_release_area(const hug_t& hug) {
  const grid_point_t cell = hug_release_cell(hug);
  const std::shared_ptr<unit_t> partner = hug.partner.lock();
  const std::int32_t size = partner ? partner->size : 1;
  return {cell.x, cell.z, wrapping_add(cell.x, size), wrapping_add(cell.z, size)};
}

hug_end_t end_hug(const std::shared_ptr<hug_t>& hug) {
  // Everything is read before the links are cut, because `hug` may refer to the holder's own
  // pointer, which the reset empties.
  hug_end_t result{hug_release_cell(*hug), hug->holder.lock(), hug->partner.lock()};
  if (result.holder) result.holder->hug.reset();
  if (result.partner) result.partner->hugged_by.reset();
  return result;
}

// Tries the wanted point, then rings 1 to 8 around the unit's area, nearest cell first within each
// ring. If nothing is accepted, or the unit has no owner, the result is the unit's own corner with
// false.
free_cell_t find_free_cell(const mover_t& mover, const unit_t& unit, grid_point_t point) {
  system_t* system = unit.owner;
  auto accepts = [&](grid_point_t p) {
    return system != nullptr && system->can_enter(p, mover.kind_id, mover.size, mover.move_mode, mover.doorway_rule);
  };
  if (accepts(point)) return {point, true};
  const float_point_t c = rect_center(unit.area);
  const float_point_t p = grid_point_to_float(point);
  const float dx = p.x - c.x;
  const float dz = p.z - c.z;
  float_point_t target = p;
  if (!(dx == 0.0f && dz == 0.0f)) {
    // The target is turned by one degree and pushed 0.1 outwards, which settles ties between cells
    // on either side. From centre (5, 5) to point (8, 5) it becomes about (8.10, 5.05), so (8, 6)
    // comes before (8, 4).
    const float a = std::atan2(dz, dx) + 0.017453292f;
    const float length = std::sqrt(dx * dx + dz * dz) + 0.1f;
    target = {c.x + length * std::cos(a), c.z + length * std::sin(a)};
  }
  const grid_rect_t& area = unit.area;
  for (std::int32_t r = 1; r <= 8; ++r) {
    std::multimap<float, grid_point_t> ring;
    for (std::int32_t z = area.z0 - r; z <= area.z1 + r - 1; ++z) {
      const bool edge_row = z == area.z0 - r || z == area.z1 + r - 1;
      for (std::int32_t x = area.x0 - r; x <= area.x1 + r - 1; ++x) {
        // Skips the inside, which is the unit's own area or an earlier ring. For a one-cell unit
        // at x 4, ring 1 runs from x 3 to 5 and has 8 cells.
        if (!edge_row && x != area.x0 - r && x != area.x1 + r - 1) continue;
        const float ex = static_cast<float>(x) - target.x;
        const float ez = static_cast<float>(z) - target.z;
        ring.emplace(ex * ex + ez * ez, grid_point_t{x, z});
      }
    }
    for (const auto& [distance, cell] : ring)
      if (accepts(cell)) return {cell, true};
  }
  return {{area.x0, area.z0}, false};
}

}  // namespace velkor::battle::unit
