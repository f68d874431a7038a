/*
 * Makes one pursuit step by trying ever less direct knowledge of the target. With the target in
 * sight, the stay and the free neighbouring cells become score records, which are shuffled, sorted
 * and tried from the best on. When that yields nothing, or the target is out of sight, the floor's
 * routes give a nearer cell to head for: the corridor cell that leaves the room, then a cell along
 * the corridor. A plain approach to the target comes last. Each stage hands over to the next by
 * returning 0.
 */
#include "battle/npc/enemy_pursuit.h"

#include <algorithm>
#include <array>
#include <memory>
#include <memory_resource>
#include <span>
#include <vector>

#include "battle/core/turn_memory.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/npc/corridor_stretch.h"
#include "battle/npc/npc_floor.h"
#include "battle/npc/step_candidates.h"
#include "battle/stratum/grid_distance.h"
#include "battle/turn/step_movement.h"
#include "battle/turn/unit_roles.h"
#include "battle/unit/controllers.h"
#include "vlib/buffered_stable_sort.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::npc {

namespace {

// One place the mover could end its turn: `x` and `z` are the origin of its area there, and
// `direction` -1 marks the stay. `distance` is the first sort key and holds `area_distance` in a
// room but the Manhattan distance in a corridor, where it equals `manhattan`.
struct pursuit_score_t {
  std::int32_t threats = 0;
  std::int32_t manhattan = 0;
  std::int32_t distance = 0;
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t direction = -1;
};

// Puts the mover's area back however the threat count ends.
struct mover_area_restore_t {
  unit::unit_t& unit;
  grid_rect_t saved;
  ~mover_area_restore_t() { unit.area = saved; }
};

grid_rect_t area_moved_to(const grid_rect_t& area, std::int32_t x, std::int32_t z) {
  return {x, z, x + (area.x1 - area.x0), z + (area.z1 - area.z0)};
}

// The directions the mover could step but for a unit it could hit: a corridor that a foe blocks.
bool blocked_by_hittable_unit(unit::npc_unit_t& unit, const info::skillinf_t& attack, std::int32_t d,
                              const grid_rect_t& r) {
  for (const unit_entry_t* entry : unit.owner->unit_walk()) {
    const std::shared_ptr<unit::unit_t>& other = entry->second;
    // Just the unit whose area covers the origin cell of the step is of interest, not one that
    // touches another part of the mover's area.
    if (!other || !logic::rect_contains(other->area, area_origin(r))) continue;
    if (logic::passes_with_skill(unit, *other, attack, d)) return true;
  }
  return false;
}

// Each record's count of the units whose standard attack could reach the mover there.
void count_pursuit_threats(unit::npc_unit_t& unit, std::span<pursuit_score_t> records) {
  // The loops below put the mover on each record's cell in turn, so its true area must come back
  // on leaving, by an exception as well.
  mover_area_restore_t restore{unit, unit.area};
  const auto cells = turn_memory_of(unit.owner).cell_lists.lend();
  // The areas of all the records together: a scope whose offsets' bounds miss it reaches none.
  grid_rect_t all = restore.saved;
  for (const pursuit_score_t& record : records) {
    const grid_rect_t there = area_moved_to(restore.saved, record.x, record.z);
    all = {std::min(all.x0, there.x0), std::min(all.z0, there.z0), std::max(all.x1, there.x1),
           std::max(all.z1, there.z1)};
  }
  for (const unit_entry_t* entry : unit.owner->unit_walk()) {
    const std::shared_ptr<unit::unit_t>& other = entry->second;
    if (!other || other.get() == &unit || turn::has_fixture_bit(*other)) continue;
    const info::skillinf_t* attack = other->get_normal_attack().skillinf;
    if (attack == nullptr || !logic::relation_visible(*other, unit, logic::relation_code(*attack))) continue;
    const logic::scope_offsets_t scope = logic::unit_scope_offsets(*other, attack);
    // A cheap bounds test against the joint area spares placing the scope for units too far off to
    // reach a single record.
    if (!records.empty() && !logic::offsets_may_reach(*scope.offsets, *other, all)) {
      // The mover is left where the walk over the records would leave it.
      unit.area = area_moved_to(restore.saved, records.back().x, records.back().z);
      continue;
    }
    // The scope is placed once per unit and then tested against all records, since the attacker
    // stands still while the mover is tried in different places.
    logic::place_scope_into(*cells, *other, scope);
    for (pursuit_score_t& record : records) {
      unit.area = area_moved_to(restore.saved, record.x, record.z);
      if (logic::in_range(*other, unit.area, logic::sight_flag(*attack), *cells)) ++record.threats;
    }
  }
}

// The sort below reads the threat counts only between two records equal in the keys it compares
// before them: without such a pair the order is the same whatever the counts, which then need
// no walk over every unit's standard attack.
bool threats_decide(std::span<const pursuit_score_t> records, bool players_side) {
  // The pairs must match the comparator in `choose_in_sight`: on the players' side threats come
  // right after distance, otherwise after distance and Manhattan distance. A change of key order
  // there needs the same change here. With nine records at most this is 36 comparisons.
  for (std::size_t a = 0; a < records.size(); ++a)
    for (std::size_t b = a + 1; b < records.size(); ++b)
      if (records[a].distance == records[b].distance &&
          (players_side || records[a].manhattan == records[b].manhattan))
        return true;
  return false;
}

// 1 a step, -1 a stay, 0 when no record could be taken.
std::int32_t choose_in_sight(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                             std::int32_t no_stay, std::int32_t strict, std::int32_t room,
                             const grid_rect_t& target, bool* blocked_out) {
  const grid_rect_t cur = unit.area;
  const std::int32_t option = step_option(mode);
  const bool in_room = room != -1;
  // The stay and the eight steps at most, on the stack: every pursuer scores its steps each turn.
  std::array<pursuit_score_t, 9> kept;
  std::size_t count = 0;
  // The stay has to be the first record, because the shuffle below skips index 0 when `no_stay` is
  // 0.
  if (no_stay == 0) {
    const std::int32_t manhattan = area_manhattan_distance(target, cur);
    kept[count++] = {0, manhattan, in_room ? area_distance(target, cur) : manhattan, cur.x0, cur.z0, -1};
  }
  const auto add = [&](std::int32_t d, const grid_rect_t& r) {
    const std::int32_t manhattan = area_manhattan_distance(target, r);
    kept[count++] = {0, manhattan, in_room ? area_distance(target, r) : manhattan, r.x0, r.z0, d};
  };
  const info::skillinf_t* attack = unit.get_normal_attack().skillinf;
  // The test is limited to corridors, where `distance` is the Manhattan distance, so the filter
  // below can compare it with the Manhattan distance of the present cell.
  const bool blocking_test = !in_room && no_stay == 1 && strict == 1 && attack != nullptr;
  bool blocked = false;
  // Every step's area lies inside the unit's own grown by a cell.
  std::pmr::vector<const unit::unit_t*> nearby(turn_pool(unit.owner));
  nearby.reserve(8);
  logic::collect_nearby_units(unit, {cur.x0 - 1, cur.z0 - 1, cur.x1 + 1, cur.z1 + 1}, nearby);
  // A corridor allows the even directions 0, 2, 4 and 6 only, the straight ones; a room allows the
  // diagonals too.
  for (std::int32_t d = 0; d < 8; d += in_room ? 1 : 2) {
    const grid_rect_t r = shifted_area(cur, dir_step(static_cast<std::uint32_t>(d)));
    if (logic::can_place_among(unit, option, area_origin(r), nearby))
      add(d, r);
    else if (blocking_test && unit.owner->rect_is_floor(r) && blocked_by_hittable_unit(unit, *attack, d, r))
      blocked = true;
  }
  std::span<pursuit_score_t> records(kept.data(), count);
  // Blocked by a foe, the mover may not back off or circle: with a present distance of 5, a step
  // to 4 is kept and one to 6 is dropped. This can leave no record at all, and the function then
  // returns 0.
  if (blocked) {
    const std::int32_t now = area_manhattan_distance(target, cur);
    records = records.first(static_cast<std::size_t>(
        std::remove_if(records.begin(), records.end(),
                       [now](const pursuit_score_t& record) { return record.distance >= now; }) -
        records.begin()));
    if (blocked_out != nullptr) *blocked_out = true;
  }
  if (records.size() >= 2) {
    const bool players_side = (unit.type & 0xFF) != 0;
    // Counting is skipped when it could not change the order; the counts then stay 0 for all
    // records and compare as equal.
    if (threats_decide(records, players_side)) count_pursuit_threats(unit, records);
    const std::ptrdiff_t first_step = no_stay == 0 ? 1 : 0;
    // Shuffling ahead of a stable sort breaks ties between steps at random. The stay is left out
    // of the shuffle, so it remains in front of steps with equal keys. The draws do not depend on
    // whether threats were counted.
    shuffle_forward(records.begin() + first_step, records.end(), unit.get_ai()->move_rng);
    // Five is half of the nine possible records, rounded up.
    std::array<pursuit_score_t, 5> buffer;
    buffered_stable_sort(records.begin(), records.end(), buffer.begin(),
                         [players_side](const pursuit_score_t& a, const pursuit_score_t& b) {
                           if (a.distance != b.distance) return a.distance < b.distance;
                           if (players_side) {
                             if (a.threats != b.threats) return a.threats < b.threats;
                             return a.manhattan < b.manhattan;
                           }
                           if (a.manhattan != b.manhattan) return a.manhattan < b.manhattan;
                           return a.threats < b.threats;
                         });
  }
  // Pursuit drops the goal cell kept in the AI state, even when no step follows.
  unit.get_ai()->goal_cell = logic::kNoCell;
  for (const pursuit_score_t& record : records) {
    const step_candidate_t candidate = make_step_candidate(area_origin(cur), record.direction);
    // Reaching the stay ends the search, so steps ranked below it are never tried.
    if (candidate.direction == -1) return -1;
    // The earlier test covered just the placement at the destination; the step itself can still be
    // refused, and then the next best record gets its turn.
    if (logic::can_step_dir(unit, candidate.direction, option)) {
      logic::move_unit_step(orders, unit, mode, 0, candidate.direction, false);
      return 1;
    }
  }
  return 0;
}

// The route's first corridor cell on the way out of the room; outside_grid when none.
stratum::grid_no first_corridor_cell(const stratum::floor_structure_t& floor, stratum::grid_no start,
                                     stratum::grid_no target,
                                     const std::vector<stratum::grid_no>& obstacles) {
  std::vector<stratum::grid_no> route = floor.find_route(start, target, obstacles);
  // Caps the route at the number of cells on the floor.
  if (route.size() > floor.cell_count) route.resize(floor.cell_count);
  for (const stratum::grid_no cell : route) {
    // The start is skipped, or a mover already on such a cell would be sent to where it stands.
    if (cell == start) continue;
    if (floor.is_open_cell(from_grid_no(cell))) return cell;
  }
  return stratum::outside_grid;
}

}  // namespace

std::int32_t run_enemy_action(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                              std::int32_t no_stay, std::int32_t strict, bool aware, std::int32_t room,
                              const grid_rect_t& target, bool* blocked_out) {
  if (blocked_out != nullptr) *blocked_out = false;
  if (unit.owner == nullptr) return 0;
  const stratum::grid_no target_cell = to_grid_no(area_origin(target));
  if (aware) {
    // A stay (-1) is final as well; only 0 goes on to the routes.
    const std::int32_t r = choose_in_sight(orders, unit, mode, no_stay, strict, room, target, blocked_out);
    if (r != 0) return r;
  }
  if (const stratum::floor_structure_t* floor = floor_of(unit)) {
    const stratum::grid_no start = to_grid_no(area_origin(unit.area));
    const std::vector<stratum::grid_no> obstacles = unit.owner->get_flagged_cells();
    // A target in the mover's own room needs no way out, so this stage is passed over.
    if (room != -1 && floor->room_index_at(area_origin(target)) != room) {
      const stratum::grid_no exit = first_corridor_cell(*floor, start, target_cell, obstacles);
      if (exit != stratum::outside_grid) {
        const std::int32_t r =
            step_toward_area(orders, unit, mode, no_stay, 0, cell_area(from_grid_no(exit)));
        if (r != 0) return r;
      }
    }
    const corridor_stretch_t stretch = corridor_route(*floor, start, target_cell, obstacles);
    if (stretch.found && stretch.inner.size() >= 2) {
      // Takes the first inner cell that is neither end of the route: the start would mean no move,
      // and the target itself is left to the direct approach below.
      const auto next = std::find_if(stretch.inner.begin(), stretch.inner.end(), [&](stratum::grid_no cell) {
        return cell != start && cell != target_cell;
      });
      if (next != stretch.inner.end()) {
        const std::int32_t r =
            step_toward_area(orders, unit, mode, no_stay, 0, cell_area(from_grid_no(*next)));
        if (r != 0) return r;
      }
    }
  }
  if (strict != 0) return 0;
  return step_toward_area(orders, unit, mode, no_stay, 0, target);
}

}  // namespace velkor::battle::npc
