/*
 * Decides whether one unit may target another, in two steps: the relation of their sides under a
 * numeric code, then whether the target stands on the given range cells and, near corridors, in
 * sight. The unit searches run this pair of tests over the system's unit map, with cells from the
 * user's scope or attack reach. Inactive units pass the relation step only through the newest live
 * sight record, kept on a stack that the push functions fill and their callers keep alive.
 * Separately, the largest reach of a skill list is measured and remembered during a turn.
 */
#include "battle/logic/targets/target_tests.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/logic/targets/reach_memo.h"
#include "battle/logic/targets/unit_area_search.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kHiddenCondition = 0x24000019;

// The two sides are separate bytes of the type, so a unit may be on both (0x0101) or on neither
// (0).
bool side_one(const unit::unit_t& unit) { return (unit.type & 0xff) != 0; }
bool side_two(const unit::unit_t& unit) { return (unit.type & 0xff00) != 0; }
bool special_flag(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }
bool is_active(const unit::unit_t& unit) { return !unit.inactive && !unit.ai_inactive(); }

const stratum::floor_structure_t* floor_of(const unit::unit_t& unit) {
  return unit.owner != nullptr && unit.owner->stratum ? unit.owner->stratum->structure.get() : nullptr;
}

// Without a floor no cell counts as a corridor, so `in_range` then skips its sight test.
bool corridor_cell(const stratum::floor_structure_t* floor, grid_point_t cell) {
  return floor != nullptr && floor->is_corridor_cell(floor->floor_cell_at(cell));
}


// Within one cell of each other: each grown by one on every side overlaps the other.
bool in_contact(const grid_rect_t& a, const grid_rect_t& b) { return rect_intersects(widened_area(a, 1), b); }

// Returns -1 when the points coincide. The added quarter turn puts angle 0 toward smaller z: dx 0,
// dz -1 gives -pi/2 + pi/2 = 0.
std::int32_t direction_between(float_point_t from, float_point_t to) {
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  if (dx == 0.0f && dz == 0.0f) return -1;
  return angle_to_dir(std::atan2(dz, dx) + std::numbers::pi_v<float> / 2.0f);
}

// A corridor side A sees B along a full band, in contact, or along an open exact diagonal.
bool corridor_sight(const stratum::floor_structure_t* floor, const grid_rect_t& a, const grid_rect_t& b) {
  // A's whole span must fit within B's on one axis: x 3..4 fits 2..5, but 2..5 does not fit 3..4.
  // The cells between are not looked at.
  if ((b.x0 <= a.x0 && a.x1 <= b.x1) || (b.z0 <= a.z0 && a.z1 <= b.z1)) return true;
  if (in_contact(a, b)) return true;
  // Taken in 64 bits, so corners far apart cannot overflow the subtraction.
  const std::int64_t dx = static_cast<std::int64_t>(b.x0) - a.x0;
  const std::int64_t dz = static_cast<std::int64_t>(b.z0) - a.z0;
  if (std::llabs(dx) != std::llabs(dz)) return false;
  const std::int32_t direction = direction_between(rect_center(a), rect_center(b));
  if (direction < 0) return false;
  grid_point_t cell{a.x0, a.z0};
  const grid_point_t& step = dir_step(static_cast<std::uint32_t>(direction));
  // Visits the cells strictly between the two corners: a difference of 3 checks two cells. One
  // unwalkable cell, or a missing floor, blocks the sight.
  for (std::int64_t walked = 1; walked < std::llabs(dx); ++walked) {
    cell = {unit::wrapping_add(cell.x, step.x), unit::wrapping_add(cell.z, step.z)};
    if (floor == nullptr || !floor->is_walkable(cell)) return false;
  }
  return true;
}

// The stack holds weak pointers and owns nothing: a record counts for as long as someone keeps the
// pointer a push function returned. One stack serves all systems.
std::vector<std::weak_ptr<sight_record_t>>& sight_record_stack() {
  static std::vector<std::weak_ptr<sight_record_t>> stack;
  return stack;
}

// Trims from the top down to the first live record. An expired record below a live one stays until
// it reaches the top, so holders may let go in any order.
void pop_expired_sight_records() {
  auto& stack = sight_record_stack();
  while (!stack.empty() && stack.back().expired()) stack.pop_back();
}

// These ids make `measure_reach_radius` answer with the whole-floor radius. The remembered cells
// (0x220000fb) are not among them and go on to the table lookup there.
bool is_special_range(std::int32_t id) {
  switch (static_cast<std::uint32_t>(id)) {
    case 0x220000f0:
    case 0x220000f5:
    case 0x220000f6:
    case 0x220000f7:
    case 0x220000f8:
    case 0x220000f9:
    case 0x220000fa:
    case 0x220000fc:
    case 0x220000fd:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool friendly_sides(const unit::unit_t& a, const unit::unit_t& b) {
  return (side_one(a) && side_one(b)) || (side_two(a) && side_two(b));
}

// Not the negation of `friendly_sides`: types 0x0101 and 0x0001 are both friendly and opposed, and
// a unit on neither side is neither to anyone.
bool opposed_sides(const unit::unit_t& a, const unit::unit_t& b) {
  return (side_one(a) && side_two(b)) || (side_two(a) && side_one(b));
}

// `special` comes from the caller because a sight record of kind 2 can force it on. Codes 2 and 4
// let a special target in whatever its side, 1, 5 and 6 shut it out, and an unknown code refuses.
bool relation_allows(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code, bool special) {
  switch (code) {
    case 0:
      return false;
    case 1:
      return friendly_sides(user, target) && !special && !target.has_condition_19();
    case 2:
      return opposed_sides(user, target) || special;
    case 3:
      return true;
    case 4:
      return friendly_sides(user, target) || special;
    case 5:
      return opposed_sides(user, target) && !special;
    case 6:
      return !special;
    case 7:
      return special;
    case 8:
      return opposed_sides(user, target) && !target.is_flagged();
    default:
      return false;
  }
}

// An active target is judged by the relation alone; an inactive one also needs a sight record that
// lets it be seen.
bool relation_visible(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code) {
  if (is_active(target)) {
    // The special flag read only where the sides leave the answer open; the same answers as
    // `relation_allows`.
    switch (code) {
      case 2:
        return opposed_sides(user, target) || special_flag(target);
      case 3:
        return true;
      case 5:
        return opposed_sides(user, target) && !special_flag(target);
      case 8:
        return opposed_sides(user, target) && !target.is_flagged();
      default:
        return relation_allows(user, target, code, special_flag(target));
    }
  }
  const std::shared_ptr<sight_record_t> record = current_sight_record();
  if (!record || record->kind == 0) return false;
  // Under a kind 2 record the target counts as special whatever its flag, so codes 1, 5 and 6
  // refuse it and 7 accepts it.
  if (!relation_allows(user, target, code, record->kind == 2 || special_flag(target))) return false;
  // Kind 1 shows just the units standing on its listed cells, and one cell inside the target's
  // area is enough. The other kinds that get here show the target anywhere.
  if (record->kind != 1) return true;
  return std::any_of(record->cells.begin(), record->cells.end(), [&target](std::int32_t index) {
    return rect_contains(target.area, from_grid_no(static_cast<stratum::grid_no>(index)));
  });
}

// `cells` must be sorted by `z_then_x`, or the binary search misses cells that are there. One cell
// of `rect` on the list is enough; an empty rectangle is never in range.
bool in_range(const unit::unit_t& user, const grid_rect_t& rect, bool sight, const offset_list_t& cells) {
  bool found = false;
  for (std::int32_t z = rect.z0; z < rect.z1 && !found; ++z)
    for (std::int32_t x = rect.x0; x < rect.x1 && !found; ++x)
      found = std::binary_search(cells.begin(), cells.end(), grid_point_t{x, z}, z_then_x);
  if (!found) return false;
  if (!sight) return true;
  const stratum::floor_structure_t* floor = floor_of(user);
  // Each side is judged by its first corner alone, whatever the size of its area.
  const bool user_in_corridor = corridor_cell(floor, {user.area.x0, user.area.z0});
  const bool target_in_corridor = corridor_cell(floor, {rect.x0, rect.z0});
  if (!user_in_corridor && !target_in_corridor) return true;
  // `corridor_sight` is not symmetric: the side in the corridor goes first, as the one that must
  // fit the other's band. With both in corridors that is the user.
  return user_in_corridor ? corridor_sight(floor, user.area, rect) : corridor_sight(floor, rect, user.area);
}

// Bit 5 adds 2 and bit 4 adds 1, giving codes 0 to 3: flags 0x20 give 2 (opposed or special), 0x30
// give 3 (anyone), and neither bit gives 0, which refuses all.
std::int32_t relation_code(const info::skillinf_t& record) {
  const std::int32_t bit4 = (record.flags_84 >> 4) & 1;
  return (record.flags_84 & 0x20) == 0 ? bit4 : 2 + bit4;
}

bool passes_with_cells(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code, bool sight,
                       const offset_list_t& cells) {
  return relation_visible(user, target, code) && in_range(user, target.area, sight, cells);
}

bool passes_with_range(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code, bool sight,
                       const rangeinf_t* entry, std::int32_t selection) {
  // Tested first, so that the range is placed only for a target the relation admits.
  if (!relation_visible(user, target, code)) return false;
  const offset_list_t cells = place_range(entry, direction_offsets(entry, selection, user.dir), user.owner,
                                          &user, user.area, is_hugging(user) ? 1 : 0, 1);
  return in_range(user, target.area, sight, cells);
}

// The turn order and the reactions ask these of every unit each turn: the cells go to a list lent
// by the turn memory.
bool passes_with_skill(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record,
                       std::int32_t direction) {
  return passes_with_reach(user, target, record, direction, standard_reach(user));
}

// Takes the standard reach from the caller, so one reading of it can serve many targets.
bool passes_with_reach(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record,
                       std::int32_t direction, const standard_reach_t& reach) {
  turn_memory_t& memory = turn_memory_of(user.owner);
  const auto offsets = memory.cell_lists.lend();
  unsorted_reach_offsets_into(*offsets, reach, direction);
  // A target off the offsets' bounds stands on none of the reach's cells: the range test fails
  // whatever the relation.
  if (!offsets_may_reach(*offsets, user, target.area)) return false;
  // The bounds test takes the offsets unsorted, so a target out of bounds costs neither the sort
  // nor the placing.
  sort_cells(*offsets);
  const auto cells = memory.cell_lists.lend();
  place_range_into(*cells, reach.entry, *offsets, user.owner, &user, user.area, is_hugging(user) ? 1 : 0, 1);
  return passes_with_cells(user, target, relation_code(record), sight_flag(record), *cells);
}

// Ranges over the user's scope cells, not the skill's own range; the record supplies just the
// relation code and the sight flag.
bool can_target(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record) {
  const auto cells = turn_memory_of(user.owner).cell_lists.lend();
  unit_scope_cells_into(*cells, user);
  return passes_with_cells(user, target, relation_code(record), sight_flag(record), *cells);
}

bool is_hostile_target(const unit::unit_t& user, const unit::unit_t& target) {
  const auto cells = turn_memory_of(user.owner).cell_lists.lend();
  unit_scope_cells_into(*cells, user);
  // Code 2 also accepts special units of any side, unlike code 5 in `find_foe_in_scope`.
  return passes_with_cells(user, target, 2, true, *cells);
}

namespace {

// The point search of the unit map: near `area` when the margin is active.
template <class Test>
std::shared_ptr<unit::unit_t> find_unit_near(const unit::unit_t& user, const grid_rect_t& area,
                                             const margin_t* margin, const Test& test) {
  if (user.owner == nullptr) return nullptr;
  const unit_map_t& units = user.owner->units;
  // Without an active margin the whole unit map is searched and `area` plays no part.
  const unit_position_t found = margin != nullptr && margin->active
                                    ? find_unit_at_point_with_margin(units.begin(), units.end(), test, area,
                                                                     margin->margin)
                                    : find_unit_at_point(units.begin(), units.end(), test);
  return found != units.end() ? found->second : nullptr;
}

}  // namespace

std::shared_ptr<unit::unit_t> find_unit_if(const unit::unit_t& user,
                                           const std::function<bool(const unit::unit_t&)>& predicate,
                                           const margin_t* margin) {
  return find_unit_near(user, user.area, margin, predicate);
}

std::shared_ptr<unit::unit_t> find_unit_in_range(const unit::unit_t& user, std::int32_t code, bool sight,
                                                 const offset_list_t& cells, const margin_t* margin,
                                                 bool partner) {
  // The shared pointer keeps the partner alive while `centre` refers to it. Just the centre of the
  // search moves to the partner; relation, range and sight are still the user's.
  const std::shared_ptr<unit::unit_t> hugged = partner ? unit::lock_hug_unit(user) : nullptr;
  const unit::unit_t& centre = hugged ? *hugged : user;
  return find_unit_near(user, centre.area, margin, [&](const unit::unit_t& unit) {
    return passes_with_cells(user, unit, code, sight, cells);
  });
}

std::shared_ptr<unit::unit_t> find_foe_in_scope(const unit::unit_t& user) {
  return find_unit_in_range(user, 5, true, unit_scope_cells(user), nullptr, false);
}

std::shared_ptr<unit::unit_t> find_plain_foe_near(const unit::unit_t& user, std::int32_t margin) {
  const margin_t record{margin, true};
  // Code 8 leaves out flagged units but, unlike code 5, accepts special ones.
  return find_unit_in_range(user, 8, true, unit_scope_cells(user), &record, is_hugging(user));
}

std::shared_ptr<unit::unit_t> find_unit_in_reach(const unit::unit_t& user, std::int32_t code,
                                                 std::int32_t direction, std::int32_t margin) {
  const margin_t record{margin, true};
  return find_unit_in_range(user, code, true, attack_reach_cells(user, direction), &record, is_hugging(user));
}

// A unit is also found through the area of the partner it holds, yet the range test still looks at
// the unit's own area, so a point on the partner does not widen the reach.
std::shared_ptr<unit::unit_t> find_unit_at(const unit::unit_t& user, grid_point_t point,
                                           const info::skillinf_t& record, std::int32_t direction) {
  const offset_list_t cells = attack_reach_cells(user, direction);
  return find_unit_if(
      user,
      [&](const unit::unit_t& unit) {
        const unit::unit_t* held = is_hugging(unit) ? held_hug_partner(unit) : nullptr;
        const bool here =
            rect_contains(unit.area, point) || (held != nullptr && rect_contains(held->area, point));
        return here && passes_with_cells(user, unit, relation_code(record), sight_flag(record), cells);
      },
      nullptr);
}

// Either ground is enough: `b`'s first corner lies in `room`, or `b` touches `a`'s area grown by
// the margin. Room -1 leaves the margin alone to decide.
bool is_within_scope(const unit::unit_t& a, const unit::unit_t& b, std::int32_t room, const scope_t& scope) {
  if (!scope.no_room_test && room != -1) {
    const stratum::floor_structure_t* floor = floor_of(a);
    if (floor != nullptr && floor->room_index_at({b.area.x0, b.area.z0}) == room) return true;
  }
  return rect_intersects(widened_area(a.area, scope.margin), b.area);
}

// A unit counts by its whole area, any other object by its first corner: with the grown area
// starting at x 3, an object over x 2..4 overlaps it but is not near.
bool near_area(const unit::unit_t& a, const unit::object_t& object, std::int32_t margin) {
  const grid_rect_t near = widened_area(a.area, margin);
  if (dynamic_cast<const unit::unit_t*>(&object) != nullptr) return rect_intersects(near, object.get_area());
  const grid_rect_t at = object.get_area();
  return rect_contains(near, {at.x0, at.z0});
}

bool any_unit_with_passive131(system_t& world, bool companions_only) {
  for (const auto& [serial, unit] : world.units) {
    if (!unit || (companions_only && (unit->type & 0x2) == 0)) continue;
    if (unit->has_passive(131)) return true;
  }
  return false;
}

namespace {

std::int32_t measure_reach_radius(std::span<const std::int32_t> skills, const unit::unit_t& unit) {
  // Returned as soon as a special range turns up, in place of the radius gathered so far and
  // without the bonus added at the end.
  const std::int32_t whole_floor = get_config_int(182, 10);
  // Asked for every AI unit each turn. The radius is the largest reach, so a range read twice
  // changes nothing: the few last ones are remembered only to spare their lookups.
  struct range_use_t {
    std::int32_t id;
    std::int32_t selection;
  };
  std::array<range_use_t, 8> read{};
  std::size_t reads = 0;
  std::int32_t radius = get_config_int(181, 3);
  const std::int32_t volume = unit::info_int(unit.info, 16);
  for (std::int32_t id : skills) {
    const info::skillinf_t* record = info::find_skillinf(id);
    if (record == nullptr) continue;
    const bool foes = (record->flags_84 & 0x20) != 0;
    // For a unit on side two, skills without the foe bit do not widen the radius.
    if (side_two(unit) && !foes) continue;
    if (is_special_range(record->attack_id)) return whole_floor;
    if (static_cast<std::uint32_t>(record->attack_id) == 0x22ffffff) continue;
    const range_use_t use{record->attack_id, skill_selection(record, unit)};
    // Before the array is full, just the written slots are compared: 3 after three reads, all 8
    // from the eighth on.
    const auto seen = read.begin() + static_cast<std::ptrdiff_t>(std::min(reads, read.size()));
    if (std::any_of(read.begin(), seen, [&use](const range_use_t& r) {
          return r.id == use.id && r.selection == use.selection;
        }))
      continue;
    // The ninth range overwrites slot 0. A range forgotten this way is merely measured again, with
    // the same result.
    read[reads++ % read.size()] = use;
    range_key_t key;
    key.id = use.id;
    const rangeinf_t* entry = range_cells(key, volume);
    if (entry == nullptr) continue;
    for (grid_point_t offset : all_direction_offsets(*entry, use.selection)) {
      // The longer axis counts: offset (-2, 5) reaches 5.
      const std::int64_t reach = std::max(std::llabs(offset.x), std::llabs(offset.z));
      radius =
          static_cast<std::int32_t>(std::max<std::int64_t>(radius, std::min<std::int64_t>(reach, INT32_MAX)));
    }
  }
  // Added once, after the largest reach is known: radius 3 with a config value of 2 gives 5.
  if ((unit::info_byte(unit.info, 72) & 0x08) != 0)
    radius = unit::wrapping_add(radius, get_config_int(183, 2));
  return radius;
}

// The running turn's memo of `unit`'s system, null outside a turn.
reach_memo_t* running_reaches(const unit::unit_t& unit) {
  if (unit.owner == nullptr) return nullptr;
  turn_memory_t& memory = turn_memory_of(unit.owner);
  // Outside a turn nothing is remembered, and the caller measures anew.
  if (memory.turn_depth == 0) return nullptr;
  if (!memory.reaches) memory.reaches = std::make_unique<reach_memo_t>();
  return memory.reaches.get();
}

}  // namespace

std::int32_t skill_reach_radius(std::span<const std::int32_t> skills, const unit::unit_t& unit) {
  reach_memo_t* memo = running_reaches(unit);
  if (memo == nullptr) return measure_reach_radius(skills, unit);
  // The key and the skill list together must cover whatever the measurement depends on. If
  // `measure_reach_radius` comes to read something more of the unit, it belongs here too, or a hit
  // returns another unit's radius.
  const reach_memo_t::key_t key{unit.type & 0xff01, unit::info_int(unit.info, 16),
                                (unit::info_byte(unit.info, 72) & 0x08) != 0, data::active_valets().size()};
  for (std::size_t at = 0; at < memo->used; ++at) {
    const reach_memo_t::entry_t& entry = memo->entries[at];
    // Skill lists are compared in order, so the same skills in another order get an entry of their
    // own.
    if (!(entry.key == key) || !std::equal(skills.begin(), skills.end(), entry.skills.begin(), entry.skills.end()))
      continue;
    // With asserts on, each hit is measured again, which exposes an input the key lacks.
    assert(entry.radius == measure_reach_radius(skills, unit));
    return entry.radius;
  }
  const std::int32_t radius = measure_reach_radius(skills, unit);
  std::size_t at = memo->used;
  // When the memo is full, entries are replaced in turn, starting at `next`.
  if (at == reach_memo_t::kMostEntries) {
    at = memo->next;
    memo->next = (memo->next + 1) % reach_memo_t::kMostEntries;
  } else {
    ++memo->used;
  }
  // The vector may be longer than `used`; an element already there is written over, and `assign`
  // can reuse its list's room.
  if (at == memo->entries.size()) memo->entries.emplace_back();
  reach_memo_t::entry_t& entry = memo->entries[at];
  entry.key = key;
  entry.skills.assign(skills.begin(), skills.end());
  entry.radius = radius;
  return radius;
}

// The cells are copied, so the caller may change its list afterwards. It must hold the returned
// pointer for as long as the record should count.
std::shared_ptr<sight_record_t> push_cell_sight_record(const std::vector<std::int32_t>& cells) {
  pop_expired_sight_records();
  auto record = std::make_shared<sight_record_t>();
  record->kind = 1;
  record->cells = cells;
  sight_record_stack().push_back(record);
  return record;
}

std::shared_ptr<sight_record_t> push_open_sight_record() {
  pop_expired_sight_records();
  // An open record on top is shared, not stacked again, and ends when its last holder lets go. One
  // lying under a record of another kind is not reused.
  if (std::shared_ptr<sight_record_t> current = current_sight_record(); current && current->kind == 3)
    return current;
  auto record = std::make_shared<sight_record_t>();
  record->kind = 3;
  sight_record_stack().push_back(record);
  return record;
}

// Only the newest live record counts; those below take effect again once it expires. Null when
// none is left.
std::shared_ptr<sight_record_t> current_sight_record() {
  pop_expired_sight_records();
  auto& stack = sight_record_stack();
  return stack.empty() ? nullptr : stack.back().lock();
}

// Appends the grid numbers that a kind 1 record is matched against, without removing duplicates.
// An active unit adds nothing unless `always` is set, as it is visible without a record.
void append_area_cell_indices(std::vector<std::int32_t>& cells, const unit::unit_t& unit, bool always) {
  if (!always && is_active(unit)) return;
  for (std::int32_t z = unit.area.z0; z < unit.area.z1; ++z)
    for (std::int32_t x = unit.area.x0; x < unit.area.x1; ++x) cells.push_back(to_grid_no({x, z}));
}

}  // namespace velkor::battle::logic
