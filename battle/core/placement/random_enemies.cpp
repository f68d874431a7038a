// The single random enemy of the initial set-up and of the reinforcements: a race drawn from
// the floor's pool, a cell near the given point or from the caller's candidate list, then the
// unit.
#include <algorithm>
#include <cmath>

#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

namespace {

// The smallest 32-bit integer, passed to add_npc_unit where add_any_unit passes a script's value
// as the level. It lies far outside any ordinary level.
constexpr auto kEnemyFloorLevel = static_cast<std::int32_t>(0x80000000u);

bool is_given_point(grid_point_t point) { return point.x != kInvalidCoordinate && point.z != kInvalidCoordinate; }

// The direction of a planar vector; the zero vector counts as angle 0.
std::int32_t facing_of(float x, float z) { return angle_to_dir(std::atan2(z, x) + 1.5707964f); }

// Searches from the back and erases one entry. A reverse iterator's base lies one past its
// element, so the step by std::next is needed to erase the element itself. {5, 7, 5} without 5
// becomes {5, 7}; a cell that is not listed changes nothing.
void remove_last(std::vector<stratum::grid_no>& cells, stratum::grid_no cell) {
  const auto found = std::find(cells.rbegin(), cells.rend(), cell);
  if (found != cells.rend()) cells.erase(std::next(found).base());
}

// The pool, with the figures of its races preloaded once per floor.
system_t::race_distributer_t& pool_of(system_t& system) {
  system_t::race_distributer_t& races = system.get_race_distributer();
  // The flag is cleared before the view is looked at, so a call without a view uses up the preload
  // until something sets the flag again.
  if (system.races_pending) {
    system.races_pending = false;
    if (system.view)
      for (const auto& entry : races.entries)
        if (entry.weight > 0.0) system.view->preload_race(entry.value);
  }
  return races;
}

struct enemy_request_t {
  std::int32_t race;
  grid_point_t point;
  std::int32_t placement_mode;
  double balance_chance;
  bool no_actor;
  std::int32_t extra;
};

// An enemy goes near the given point if a cell is free there, otherwise to a cell of the candidate
// list. The list is built on first need and left with the caller, so later calls with the same
// list go on from what remains. An empty result means an unknown race or no usable cell.
placed_unit_t place_enemy(system_t& system, const enemy_request_t& request,
                                  system_t::candidate_list_t& candidates,
                                  const std::function<bool(const info::unitinf_t&)>& special) {
  const info::unitinf_t* record = info::find_unitinf(request.race);
  if (record == nullptr) return {};
  // The special test runs in here, so a caller's chance is drawn only once a cell has been found.
  const auto make = [&](grid_point_t cell, std::int32_t dir) {
    return system.add_npc_unit(*record, cell, dir, 1, kEnemyFloorLevel, false, special && special(*record),
                               request.no_actor, nullptr, 0, request.extra);
  };
  if (is_given_point(request.point)) {
    placement_query_t query;
    query.move_mode = request.placement_mode;
    query.size = unit::info_int(record, 16);
    query.kind_id = record->id;
    query.system = &system;
    const free_cell_t cell = find_free_grid_near(request.point, 4, query, 0);
    if (cell.found) {
      // The vector runs from the enemy's cell to the point, so the enemy faces the point. The
      // subtraction is done in 64 bits because the difference of two 32-bit coordinates may not
      // fit in 32.
      const float dx = static_cast<float>(static_cast<std::int64_t>(request.point.x) - cell.x);
      const float dz = static_cast<float>(static_cast<std::int64_t>(request.point.z) - cell.z);
      return make({cell.x, cell.z}, facing_of(dx, dz));
    }
    if (!candidates) candidates = system.collect_place_cells(0, false, false, false);
  } else if (!candidates) {
    candidates = system.collect_place_cells(6, false, false, true);
  }
  grid_point_t cell = kInvalidPoint;
  std::int32_t dir = 4;
  if (!system.choose_place(*record, cell, dir, *candidates, request.balance_chance)) return {};
  // Taken out before the unit is made, so the next enemy drawn from this list does not get the
  // same entry. Only one copy goes: a cell listed twice stays listed once.
  remove_last(*candidates, to_grid_no(cell));
  return make(cell, dir);
}

}  // namespace

placed_unit_t system_t::add_random_enemy(grid_point_t point, candidate_list_t& candidates,
                                                 const special_filter_t& special, double balance_chance) {
  const std::int32_t race = pool_of(*this).pick();
  return place_enemy(*this, {race, point, 4, balance_chance, false, 0}, candidates, special);
}

placed_unit_t system_t::add_reinforcement_enemy(grid_point_t point, std::int32_t placement_mode,
                                                        const population_gate_t& gate, float special_chance,
                                                        candidate_list_t& candidates, double balance_chance) {
  // The pool is fetched before the gate is asked, so the preload happens even when the gate then
  // refuses.
  race_distributer_t& races = pool_of(*this);
  // The gate picks the race from the pool; 0, or no gate at all, means no reinforcement.
  const std::int32_t race = gate ? gate(races) : 0;
  if (race == 0) return {};
  return place_enemy(*this, {race, point, placement_mode, balance_chance, true, 0}, candidates,
                     [special_chance](const info::unitinf_t&) { return spawn_chance(special_chance); });
}

}  // namespace velkor::battle
