#pragma once
// How an enemy or a companion picks its one step of a turn: the eight candidates around it,
// the loop that tries them, and the ways of scoring them: following a corridor, keeping away
// from points, heading for an area or a cell, for a room exit, or for the exit on its own side
// of a foe. Ties are broken on the unit's movement stream: the candidates are shuffled before a
// stable sort. Each routine makes at most one step, through the one-step movement.
#include <cstdint>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/container_lender.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::unit {
class unit_t;
class npc_unit_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::npc {

// The cell reached from a base point in a direction; -1 stays on the base point.
struct step_candidate_t {
  std::int32_t direction = -1;
  std::int32_t x = 0;
  std::int32_t z = 0;
  // The cell of the current floor, 0xFFFFFFFF outside it.
  std::uint32_t cell = 0xFFFFFFFFu;
};

// The step test's option for an NPC mode: 3 in the extra passes (mode 2), else 0.
inline std::int32_t step_option(std::int32_t mode) { return mode == 2 ? 3 : 0; }

step_candidate_t make_step_candidate(grid_point_t base, std::int32_t direction);
using step_candidates_loan_t = container_lender_t<std::vector<step_candidate_t>>::loan_t;
// An empty candidate list, lent with its room kept.
step_candidates_loan_t lend_step_candidates();
// The eight candidates around the unit's origin, shuffled.
step_candidates_loan_t collect_step_candidates(unit::npc_unit_t& unit);
// The candidate in `direction` (the eight directions are each met once) moves to the front; the
// others keep their order.
void put_direction_first(std::vector<step_candidate_t>& candidates, std::int32_t direction);
// -1 a stay candidate was reached (later ones are not tried), 1 a step was made, 0 none.
std::int32_t try_step_candidates(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                                 std::int32_t avoid_stoppers, const std::vector<step_candidate_t>& candidates,
                                 std::int32_t option);
bool try_step_candidates_by_mode(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                                 std::int32_t avoid_stoppers,
                                 const std::vector<step_candidate_t>& candidates);

// Cells not visited lately first: 0 without a history, 1 a step, -1 no step.
std::int32_t follow_corridor(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode);
// The step whose farthest point is farthest; false without points or without a step.
bool step_away_from_points(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                           const std::vector<float_point_t>& points);
// Away from `other` and from every live unit of the battle.
bool keep_away_step(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                    const unit::unit_t& other);
// `no_stay` 0 lets the unit stand still when no step ranks before that. 1 a step was made or
// the unit stays, 0 nothing possible.
std::int32_t step_toward_area(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                              std::int32_t no_stay, std::int32_t avoid_stoppers, const grid_rect_t& target);
bool step_toward_cell(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode, std::int32_t no_stay,
                      std::int32_t avoid_stoppers, grid_point_t point);
// Towards an exit of the room (the goal kept across turns while it stays one of them).
bool leave_room_step(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode, std::int32_t room);
// Towards the exit nearest the unit among those nearer to it than to `other`.
bool flee_step(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode, std::int32_t room,
               const unit::unit_t& other);

}  // namespace velkor::battle::npc
