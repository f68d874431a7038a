/*
 * Turns the relative offsets of a range entry into the floor cells a unit reaches. An entry is
 * chosen by the attack key and the unit's width, its offsets are gathered for one direction or for
 * all, and place_range_into shifts them to the unit's low corner and applies the entry's flags in
 * a fixed order: passable or supported cells, walls beside the user, room, connection. Most
 * functions with a cell list to fill replace its contents, while the reach offset functions
 * append. The bounds at the end let a caller rule out a target from the offsets alone, without
 * placing the range.
 */
#include "battle/logic/targets/range_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <set>
#include <utility>

#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/stratum/grid_distance.h"
#include "data/sections/game_sections.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {
namespace {

const stratum::floor_structure_t* floor_of(const system_t& world) {
  return world.stratum ? world.stratum->structure.get() : nullptr;
}

bool passable(const stratum::floor_structure_t* floor, grid_point_t cell) {
  return floor != nullptr && floor->is_walkable(cell);
}

bool is_wall(const stratum::floor_structure_t* floor, grid_point_t cell) {
  // Without a floor every cell reads the shared default tile, a wall.
  return floor == nullptr || floor->floor_cell_at(cell).kind == ROGUE::CRogueMap::kWall;
}

grid_point_t step(grid_point_t cell, std::uint32_t direction, std::int32_t times = 1) {
  const grid_point_t& delta = dir_step(direction);
  return {unit::wrapping_add(cell.x, delta.x * times), unit::wrapping_add(cell.z, delta.z * times)};
}

// The high edges are exclusive, so an area {2, 3, 4, 4} yields (2, 3) and (3, 3).
std::vector<grid_point_t> area_cells(const grid_rect_t& area) {
  std::vector<grid_point_t> cells;
  for (std::int32_t z = area.z0; z < area.z1; ++z)
    for (std::int32_t x = area.x0; x < area.x1; ++x) cells.push_back({x, z});
  return cells;
}

// The cells of the list connected to the seed through list cells (any of the eight neighbours),
// sorted by z then x. `first` (when set) joins the seed first.
offset_list_t connection_fill(const offset_list_t& list, const grid_rect_t& seed, const grid_point_t* first) {
  std::set<std::pair<std::int32_t, std::int32_t>> remaining;
  // Erasing from this set also marks a cell as visited, so each cell is kept once and the fill
  // ends even though neighbours point back at each other.
  for (grid_point_t cell : list) remaining.insert({cell.z, cell.x});
  offset_list_t kept;
  std::deque<grid_point_t> reached;
  if (first != nullptr && remaining.erase({first->z, first->x}) != 0) {
    kept.push_back(*first);
    reached.push_back(*first);
  }
  // Seed cells start the fill but are not kept by that alone. With the list (0, 0), (1, 0) and the
  // seed at (0, 0), (1, 0) is reached first and then leads back to (0, 0); with (0, 0) alone in
  // the list the result is empty unless it is passed as `first`.
  for (grid_point_t cell : area_cells(seed)) reached.push_back(cell);
  while (!reached.empty()) {
    const grid_point_t from = reached.front();
    reached.pop_front();
    for (std::uint32_t direction = 0; direction < 8; ++direction) {
      const grid_point_t next = step(from, direction);
      if (remaining.erase({next.z, next.x}) == 0) continue;
      kept.push_back(next);
      reached.push_back(next);
    }
  }
  sort_cells(kept);
  return kept;
}

std::int32_t king_distance(const grid_rect_t& area, grid_point_t cell) {
  if (area.x1 - area.x0 == 1 && area.z1 - area.z0 == 1)
    return static_cast<std::int32_t>(std::max(std::llabs(static_cast<std::int64_t>(cell.x) - area.x0),
                                              std::llabs(static_cast<std::int64_t>(cell.z) - area.z0)));
  return chebyshev_distance(cell, area);
}

// Whether the walk nearest first reaches the cell: its tile is passable and some direction has
// a passable neighbour that is the user's own, or, with the next cell beyond it passable too,
// (with 0x100) one of the cells already walked.
bool supported(const stratum::floor_structure_t* floor, const offset_list_t& walked, std::size_t at,
               const grid_rect_t& area, bool connected) {
  const grid_point_t cell = walked[at];
  if (!passable(floor, cell)) return false;
  for (std::uint32_t direction = 0; direction < 8; ++direction) {
    const grid_point_t next = step(cell, direction);
    if (!passable(floor, next)) continue;
    // A neighbour inside the user's own area is enough by itself, so this test must precede the
    // one for the cell beyond, which could lie behind the user.
    if (rect_contains(area, next)) return true;
    if (!passable(floor, step(cell, direction, 2))) continue;
    // Only entries before `at` count, which makes the answer depend on the list being sorted
    // nearest first: a neighbour later in the list has not been accepted yet.
    if (!connected || std::find(walked.begin(), walked.begin() + static_cast<std::ptrdiff_t>(at), next) !=
                          walked.begin() + static_cast<std::ptrdiff_t>(at))
      return true;
  }
  return false;
}

}  // namespace

// A unit whose hugged_by is still alive does not count, even when its hug is set.
bool is_hugging(const unit::unit_t& unit) { return unit.hug != nullptr && unit.hugged_by.expired(); }

unit::unit_t* held_hug_partner(const unit::unit_t& user) {
  if (!user.hug) return nullptr;
  const std::shared_ptr<unit::unit_t> holder = user.hug->holder.lock();
  const std::shared_ptr<unit::unit_t> partner = user.hug->partner.lock();
  // The handles taken here end on return, so the pointer holds only while another owner keeps the
  // partner alive. A hug with either side gone gives null.
  return holder && partner ? partner.get() : nullptr;
}

const rangeinf_t* range_cells(const range_key_t& key, std::int32_t volume) {
  return range_cells(key, volume, data::active_valets().size());
}

offset_list_t direction_offsets_of(std::int32_t id, std::int32_t selection, std::int32_t direction) {
  return direction_offsets_of(id, selection, direction, data::active_valets().size());
}

// Bit 0x04 wins over 0x08 when both are set, and a missing record gives 0. With neither bit the
// unit's side decides: type bit 0x1 or 0x200 gives 0, otherwise 1.
std::int32_t skill_selection(const info::skillinf_t* record, const unit::unit_t& unit) {
  if (record == nullptr || (record->flags_80 & 0x04) != 0) return 0;
  if ((record->flags_80 & 0x08) != 0) return 1;
  return (unit.type & 0x1) != 0 || (unit.type & 0x200) != 0 ? 0 : 1;
}

range_key_t standard_attack_key(const unit::unit_t& unit) {
  unit::passive86_set_t set = unit.take_passive86_set();
  range_key_t key;
  key.id = set.attack_id;
  key.extensions = std::move(set.passive86);
  key.all_cells = set.is_standard;
  return key;
}

// The result is the squared distance, enough for ordering: from (0, 0) to the cell (3, 4) it is
// 25. An invalid cell gives NaN.
float cell_distance(float_point_t from, grid_point_t cell) {
  if (cell.x == kInvalidCoordinate || cell.z == kInvalidCoordinate) return std::nanf("");
  const float dx = static_cast<float>(cell.x) - from.x;
  const float dz = static_cast<float>(cell.z) - from.z;
  return dx * dx + dz * dz;
}

void sort_by_distance(offset_list_t& cells, float_point_t from) {
  std::stable_sort(cells.begin(), cells.end(), [from](grid_point_t a, grid_point_t b) {
    const float da = cell_distance(from, a);
    const float db = cell_distance(from, b);
    // Comparing NaN with < would break the ordering the sort relies on, so invalid cells rank
    // equal to each other and after every valid one. Ties keep their previous order.
    if (std::isnan(da) || std::isnan(db)) return !std::isnan(da) && std::isnan(db);
    return da < db;
  });
}

void add_hug_partner_cell(offset_list_t& cells, const unit::unit_t& user) {
  const unit::unit_t* partner = held_hug_partner(user);
  if (partner == nullptr) return;
  const grid_point_t corner{partner->area.x0, partner->area.z0};
  // The binary search needs the cells sorted by z then x, which shifting preserves if the offsets
  // came sorted. The partner's corner is inserted in its place, and only when it is not there
  // already.
  const auto at = std::lower_bound(cells.begin(), cells.end(), corner, z_then_x);
  if (at == cells.end() || !(*at == corner)) cells.insert(at, corner);
}

offset_list_t place_range(const rangeinf_t* entry, const offset_list_t& offsets, const system_t* world,
                          const unit::unit_t* user, const grid_rect_t& area, std::int32_t hugging,
                          std::int32_t mode) {
  offset_list_t cells;
  place_range_into(cells, entry, offsets, world, user, area, hugging, mode);
  return cells;
}

void place_range_into(offset_list_t& cells, const rangeinf_t* entry, const offset_list_t& offsets,
                      const system_t* world, const unit::unit_t* user, const grid_rect_t& area,
                      std::int32_t hugging, std::int32_t mode) {
  // `cells` is emptied before `offsets` is read, so the two must be different lists. The extra
  // slot reserved below is for the hug partner's cell.
  cells.clear();
  cells.reserve(offsets.size() + 1);
  for (grid_point_t offset : offsets)
    cells.push_back({unit::wrapping_add(offset.x, area.x0), unit::wrapping_add(offset.z, area.z0)});
  // The partner's cell joins before the flags are applied, so it has to pass the same filters as
  // the rest.
  if (hugging == 1 && user != nullptr && mode == 1) add_hug_partner_cell(cells, *user);
  if (entry == nullptr || (entry->flags & (kRangePassable | kRangeSupported)) == 0) return;

  const stratum::floor_structure_t* floor = world != nullptr ? floor_of(*world) : nullptr;
  const float_point_t centre = rect_center(area);
  offset_list_t walls;
  // The walls must be noted now, because the filters below drop cells that are not walkable; they
  // are put back afterwards.
  if ((entry->flags & kRangeWallsNextToUser) != 0)
    for (grid_point_t cell : cells)
      if (king_distance(area, cell) <= 1 && is_wall(floor, cell)) walls.push_back(cell);

  const bool connected = (entry->flags & kRangeUnitPick) != 0;
  if ((entry->flags & kRangeSupported) == 0) {
    std::erase_if(cells, [floor](grid_point_t cell) { return !passable(floor, cell); });
  } else {
    sort_by_distance(cells, centre);
    // The walk stops at the first unsupported cell and drops everything after it, even cells that
    // would have been supported themselves.
    std::size_t cut = 0;
    while (cut < cells.size() && supported(floor, cells, cut, area, connected)) ++cut;
    // Without this a hugging user whose own cell comes first but lacks support would be left with
    // an empty range.
    if (cut == 0 && !cells.empty() && connected && hugging == 1 && rect_contains(area, cells.front()))
      cut = 1;
    cells.resize(cut);
  }

  if (!walls.empty()) {
    cells.insert(cells.end(), walls.begin(), walls.end());
    // Sorting by z then x first fixes the order of cells at equal distance, since the distance
    // sort that follows is stable.
    sort_cells(cells);
    sort_by_distance(cells, centre);
  }

  if ((entry->flags & kRangeRoom) != 0) {
    std::int32_t room = -1;
    // A user covering several cells belongs to the first room found among them, going row by row.
    for (grid_point_t cell : area_cells(area)) {
      room = floor != nullptr ? floor->room_index_at(cell) : -1;
      if (room >= 0) break;
    }
    if (room >= 0) {
      // A room index of 0 or more implies a floor, so the lambda uses the pointer without a test.
      std::erase_if(cells, [floor, room](grid_point_t cell) { return floor->room_index_at(cell) != room; });
    } else {
      // Outside any room the range is limited to cells joined to the user through the list, which
      // also puts them back in z then x order.
      cells = connection_fill(cells, area, nullptr);
    }
  }

  if (connected) {
    // The front cell is handed over as `first` so that a hugging user's own cell survives even
    // when no other cell of the range touches it.
    const bool first_is_own = hugging == 1 && !cells.empty() && rect_contains(area, cells.front());
    const grid_point_t first = first_is_own ? cells.front() : grid_point_t{};
    cells = connection_fill(cells, area, first_is_own ? &first : nullptr);
  }
}

offset_list_t unit_range_cells(const range_key_t& key, const unit::unit_t& unit, std::int32_t selection,
                               std::int32_t direction, std::int32_t mode) {
  offset_list_t cells;
  unit_range_cells_into(cells, key, unit, selection, direction, mode);
  return cells;
}

void unit_range_cells_into(offset_list_t& cells, const range_key_t& key, const unit::unit_t& unit,
                           std::int32_t selection, std::int32_t direction, std::int32_t mode) {
  const rangeinf_t* entry = range_cells(key, unit.area.x1 - unit.area.x0);
  // A list borrowed from the turn's memory spares an allocation on each call. The offsets are
  // appended, so it has to arrive empty; with no entry it stays so and the result is empty.
  const auto offsets = turn_memory_of(unit.owner).cell_lists.lend();
  if (entry != nullptr) {
    append_direction_offsets(*offsets, *entry, selection, direction);
    // Directions may append in any order, and the partner's insertion in place_range_into depends
    // on sorted cells.
    sort_cells(*offsets);
  }
  place_range_into(cells, entry, *offsets, unit.owner, &unit, unit.area, is_hugging(unit) ? 1 : 0, mode);
}

offset_list_t attack_reach_cells(const unit::unit_t& unit, std::int32_t direction) {
  offset_list_t cells;
  attack_reach_cells_into(cells, unit, direction);
  return cells;
}

void attack_reach_cells_into(offset_list_t& cells, const unit::unit_t& unit, std::int32_t direction) {
  unit_range_cells_into(cells, standard_attack_key(unit), unit,
                        skill_selection(unit.get_normal_attack().skillinf, unit), direction, 1);
}

offset_list_t unit_scope_cells(const unit::unit_t& unit) {
  offset_list_t cells;
  unit_scope_cells_into(cells, unit);
  return cells;
}

void unit_scope_cells_into(offset_list_t& cells, const unit::unit_t& unit) {
  unit_scope_cells_into(cells, unit, unit.get_normal_attack().skillinf);
}

void unit_scope_cells_into(offset_list_t& cells, const unit::unit_t& unit, const info::skillinf_t* attack) {
  place_scope_into(cells, unit, unit_scope_offsets(unit, attack));
}

standard_reach_t standard_reach(const unit::unit_t& unit) {
  const rangeinf_t* entry = range_cells(standard_attack_key(unit), unit.area.x1 - unit.area.x0);
  return {entry, skill_selection(unit.get_normal_attack().skillinf, unit)};
}

scope_offsets_t unit_scope_offsets(const unit::unit_t& unit, const info::skillinf_t* attack) {
  const rangeinf_t* entry = range_cells(standard_attack_key(unit), unit.area.x1 - unit.area.x0);
  return scope_offsets_of({entry, skill_selection(attack, unit)});
}

scope_offsets_t scope_offsets_of(const standard_reach_t& reach) {
  // The static empty list outlives the call, so place_scope_into can dereference `offsets` even
  // when there is no entry.
  static const offset_list_t kNone;
  return {reach.entry,
          reach.entry != nullptr ? &all_direction_offsets(*reach.entry, reach.selection) : &kNone};
}

void place_scope_into(offset_list_t& cells, const unit::unit_t& unit, const scope_offsets_t& scope) {
  place_range_into(cells, scope.entry, *scope.offsets, unit.owner, &unit, unit.area, is_hugging(unit) ? 1 : 0,
                   1);
}

void reach_offsets_into(offset_list_t& offsets, const standard_reach_t& reach, std::int32_t direction) {
  if (reach.entry == nullptr) return;
  append_direction_offsets(offsets, *reach.entry, reach.selection, direction);
  // The sort covers the whole list, including whatever the caller had in it before.
  sort_cells(offsets);
}

void unsorted_reach_offsets_into(offset_list_t& offsets, const standard_reach_t& reach,
                                 std::int32_t direction) {
  if (reach.entry != nullptr) append_direction_offsets(offsets, *reach.entry, reach.selection, direction);
}

cell_bounds_t cell_bounds(const offset_list_t& cells) {
  // Starting from the front cell requires a list that is not empty. Both corners are inclusive:
  // (-1, 0) and (2, -3) give low (-1, -3) and high (2, 0).
  cell_bounds_t bounds{cells.front(), cells.front()};
  for (const grid_point_t cell : cells) {
    bounds.low = {std::min(bounds.low.x, cell.x), std::min(bounds.low.z, cell.z)};
    bounds.high = {std::max(bounds.high.x, cell.x), std::max(bounds.high.z, cell.z)};
  }
  return bounds;
}

std::optional<cell_bounds_t> moved_cell_bounds(const offset_list_t& offsets, grid_point_t corner) {
  const cell_bounds_t bounds = cell_bounds(offsets);
  const std::int64_t x0 = static_cast<std::int64_t>(corner.x) + bounds.low.x;
  const std::int64_t x1 = static_cast<std::int64_t>(corner.x) + bounds.high.x;
  const std::int64_t z0 = static_cast<std::int64_t>(corner.z) + bounds.low.z;
  const std::int64_t z1 = static_cast<std::int64_t>(corner.z) + bounds.high.z;
  constexpr std::int64_t kLeast = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  // Placed cells wrap on overflow, so a box past the 32-bit range would not enclose them. A corner
  // x of 2147483647 with a highest offset of 1 gives 2147483648 and therefore no bounds.
  if (x0 < kLeast || z0 < kLeast || x1 > kMost || z1 > kMost) return std::nullopt;
  return cell_bounds_t{{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(z0)},
                       {static_cast<std::int32_t>(x1), static_cast<std::int32_t>(z1)}};
}

placed_bounds_t::placed_bounds_t(const offset_list_t& offsets, const unit::unit_t& user) {
  // The held partner's cell joins the placed offsets wherever it lies.
  if (is_hugging(user)) {
    anywhere_ = true;
    return;
  }
  // This must come before moved_cell_bounds, which reads the first offset.
  if (offsets.empty()) return;
  const std::optional<cell_bounds_t> moved = moved_cell_bounds(offsets, {user.area.x0, user.area.z0});
  if (!moved) {
    // Wrapped cells can land far from the user, so no rectangle may be ruled out.
    anywhere_ = true;
    return;
  }
  // The box covers the offsets before any flag is applied. Filtering only removes cells, and the
  // walls put back come from the same list, so the box may be too wide but does not miss a placed
  // cell.
  some_ = true;
  low_ = moved->low;
  high_ = moved->high;
}

bool offsets_may_reach(const offset_list_t& offsets, const unit::unit_t& user, const grid_rect_t& rect) {
  // The bounds are worked out anew on each call; to test many rectangles for one user, build
  // placed_bounds_t once and ask it repeatedly.
  return placed_bounds_t(offsets, user).may_reach(rect);
}

}  // namespace velkor::battle::logic
