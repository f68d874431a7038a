/*
 * Gives an NPC at most one step: directions are scored or shuffled, sorted, and tried until the
 * movement code accepts one. Corridor following and keeping away end in try_step_candidates, while
 * leaving a room and fleeing only pick an exit cell and hand it to step_toward_area. They share
 * the unit's ai_t: its move_rng supplies the draws, and its goal cell is cleared before a move, so
 * the two exit routines must write their goal back afterwards. The order of draws from move_rng is
 * part of the outcome, so moving a shuffle changes the unit's later choices too.
 */
#include "battle/npc/step_candidates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <memory_resource>
#include <span>

#include "battle/core/turn_memory.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/npc/npc_floor.h"
#include "battle/stratum/grid_distance.h"
#include "battle/turn/step_movement.h"
#include "battle/unit/controllers.h"
#include "vlib/buffered_stable_sort.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::npc {

namespace {

struct step_score_t {
  float centre_distance = 0.0f;
  std::int32_t manhattan = 0;
  std::int32_t distance = 0;
  // 1 when the step would touch a stop that the caller wants avoided; it outranks every distance
  // in the sort.
  std::int32_t stopper = 0;
  std::int32_t direction = -1;
};

struct away_score_t {
  std::int32_t direction;
  float score;
};

// The index of the first equal element, the size when there is none.
std::size_t history_position(const std::deque<logic::cell_t>& cells, logic::cell_t cell) {
  // A missing cell gets a position past all the known ones, so sorting by descending position puts
  // cells that are not in the list first.
  return static_cast<std::size_t>(std::find(cells.begin(), cells.end(), cell) - cells.begin());
}

float centre_gap(float_point_t a, float_point_t b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// A cell as a point only when it lies on the floor; the invalid point otherwise.
grid_point_t goal_point(logic::cell_t cell) { return from_grid_no(static_cast<stratum::grid_no>(cell)); }

// Appends without clearing, so the list must come in empty. Cells are counted from the area's
// origin corner, not from its centre.
void candidates_in_order(const unit::unit_t& unit, std::span<const std::int32_t> directions,
                         std::vector<step_candidate_t>& candidates) {
  candidates.reserve(directions.size());
  for (const std::int32_t d : directions)
    candidates.push_back(make_step_candidate(area_origin(unit.area), d));
}

// Every wandering NPC draws its candidates each turn: the lists are lent with their room kept.
container_lender_t<std::vector<step_candidate_t>>& candidate_lists() {
  // One lender per thread, so threads never compete for a list.
  static thread_local container_lender_t<std::vector<step_candidate_t>> lists;
  return lists;
}

}  // namespace

step_candidate_t make_step_candidate(grid_point_t base, std::int32_t direction) {
  step_candidate_t candidate;
  candidate.direction = direction;
  grid_point_t point = base;
  // A stay keeps the base point and never asks for a step; otherwise base (5, 7) with a step of
  // (1, 0) gives (6, 7).
  if (direction != -1) {
    const grid_point_t step = dir_step(static_cast<std::uint32_t>(direction));
    point = {base.x + step.x, base.z + step.z};
  }
  candidate.x = point.x;
  candidate.z = point.z;
  candidate.cell = static_cast<std::uint32_t>(to_grid_no(point));
  return candidate;
}

step_candidates_loan_t lend_step_candidates() { return candidate_lists().lend(); }

// The directions start in a fixed order, so the result depends only on the state of move_rng. The
// unit must have its ai object.
step_candidates_loan_t collect_step_candidates(unit::npc_unit_t& unit) {
  static constexpr std::array<std::int32_t, 8> kAllDirections{0, 1, 2, 3, 4, 5, 6, 7};
  step_candidates_loan_t candidates = lend_step_candidates();
  candidates_in_order(unit, kAllDirections, *candidates);
  shuffle_forward(candidates->begin(), candidates->end(), unit.get_ai()->move_rng);
  return candidates;
}

void put_direction_first(std::vector<step_candidate_t>& candidates, std::int32_t direction) {
  const auto first = std::find_if(candidates.begin(), candidates.end(), [direction](const step_candidate_t& c) {
    return c.direction == direction;
  });
  // A rotation rather than a swap keeps the order of the others: directions 3, 6, 1, 4 with 1
  // wanted become 1, 3, 6, 4. A direction that is not in the list changes nothing.
  if (first != candidates.end()) std::rotate(candidates.begin(), first, first + 1);
}

std::int32_t try_step_candidates(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                                 std::int32_t avoid_stoppers, const std::vector<step_candidate_t>& candidates,
                                 std::int32_t option) {
  for (const step_candidate_t& candidate : candidates) {
    if (candidate.direction == -1) return -1;
    // The step test comes first, so no move is attempted in a refused direction. A move that
    // passes the test but still returns false lets the next candidate have its try.
    if (logic::can_step_dir(unit, candidate.direction, option) &&
        logic::move_unit_step(orders, unit, mode, avoid_stoppers, candidate.direction, false))
      return 1;
  }
  return 0;
}

bool try_step_candidates_by_mode(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                                 std::int32_t avoid_stoppers,
                                 const std::vector<step_candidate_t>& candidates) {
  // Reaching a stay candidate gives -1, which counts as success here just like a step made.
  return try_step_candidates(orders, unit, mode, avoid_stoppers, candidates, step_option(mode)) != 0;
}

std::int32_t follow_corridor(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode) {
  logic::ai_t& ai = *unit.get_ai();
  // An empty history returns before any draw, so move_rng and the goal cell stay as they were.
  if (ai.history.empty()) return 0;
  ai.goal_cell = logic::kNoCell;
  const step_candidates_loan_t candidates = collect_step_candidates(unit);
  std::array<step_candidate_t, 4> buffer;
  buffered_stable_sort(candidates->begin(), candidates->end(), buffer.begin(),
                       [&ai](const step_candidate_t& a, const step_candidate_t& b) {
                         // Descending position: with history A, B, C, the cells A, C and an
                         // unknown X get 0, 2 and 3 and are tried as X, C, A. Cells outside the
                         // history tie at the top and keep their shuffled order.
                         return history_position(ai.history, a.cell) > history_position(ai.history, b.cell);
                       });
  // The collected candidates hold no stay, so a nonzero answer can only mean a step was made.
  return try_step_candidates(orders, unit, mode, 0, *candidates, step_option(mode)) != 0 ? 1 : -1;
}

bool step_away_from_points(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                           const std::vector<float_point_t>& points) {
  if (points.empty()) return false;
  const bool in_room = room_at(unit, area_origin(unit.area)) != -1;
  const float_point_t c = rect_center(unit.area);
  std::vector<away_score_t> scores;
  for (std::int32_t d = 0; d < 8; ++d) {
    const grid_point_t step = dir_step(static_cast<std::uint32_t>(d));
    // Starts below any distance, so the first point sets the score.
    float score = -std::numeric_limits<float>::infinity();
    for (const float_point_t& q : points) {
      const float ax = std::fabs(static_cast<float>(step.x) + c.x - q.x);
      const float az = std::fabs(static_cast<float>(step.z) + c.z - q.z);
      // The larger axis gap counts in a room, the sum of both outside. Centre (2, 2) with step (1,
      // 0) and a point at (5, 6) has gaps 2 and 4: 4 in a room, 6 outside. Over several points the
      // greatest value stands.
      score = std::max(score, in_room ? std::max(ax, az) : ax + az);
    }
    scores.push_back({d, score});
  }
  shuffle_forward(scores.begin(), scores.end(), unit.get_ai()->move_rng);
  std::stable_sort(scores.begin(), scores.end(),
                   [](const away_score_t& a, const away_score_t& b) { return a.score > b.score; });
  unit.get_ai()->goal_cell = logic::kNoCell;
  std::vector<std::int32_t> directions;
  for (const away_score_t& entry : scores) directions.push_back(entry.direction);
  std::vector<step_candidate_t> candidates;
  candidates_in_order(unit, directions, candidates);
  // All eight directions are offered even outside a room; the step test refuses those that are not
  // allowed. None of them is a stay, so true means a real step.
  return try_step_candidates(orders, unit, mode, 0, candidates, step_option(mode)) != 0;
}

bool keep_away_step(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                    const unit::unit_t& other) {
  // The centre of `other` is put in first, so the list is never empty, even for a unit without an
  // owner.
  std::vector<float_point_t> points{rect_center(other.area)};
  if (unit.owner != nullptr) {
    const std::vector<float_point_t> centres = logic::collect_unit_centres(*unit.owner);
    points.insert(points.end(), centres.begin(), centres.end());
  }
  return step_away_from_points(orders, unit, mode, points);
}

std::int32_t step_toward_area(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                              std::int32_t no_stay, std::int32_t avoid_stoppers, const grid_rect_t& target) {
  const float_point_t t = rect_center(target);
  const float_point_t u = rect_center(unit.area);
  const bool in_room = room_at(unit, area_origin(unit.area)) != -1;
  // The stay and the eight steps at most, on the stack: every enemy scores its steps each turn.
  std::array<step_score_t, 9> records;
  std::size_t count = 0;
  // The stay takes the first slot and is left out of the shuffle below. As the sort is stable, it
  // then stands ahead of any step that equals it in all four keys.
  if (no_stay == 0) {
    const std::int32_t manhattan = area_manhattan_distance(target, unit.area);
    records[count++] = {centre_gap(t, u), manhattan, in_room ? area_distance(target, unit.area) : manhattan, 0,
                        -1};
  }
  const std::size_t first_step = count;
  // Outside a room only directions 0, 2, 4 and 6 are scored; in a room all eight, which with the
  // stay fills the nine records.
  for (std::int32_t d = 0; d < 8; d += in_room ? 1 : 2) {
    const grid_point_t step = dir_step(static_cast<std::uint32_t>(d));
    const grid_rect_t r = shifted_area(unit.area, step);
    step_score_t record;
    record.centre_distance =
        centre_gap(t, {u.x + static_cast<float>(step.x), u.z + static_cast<float>(step.z)});
    record.manhattan = area_manhattan_distance(target, r);
    record.distance = in_room ? area_distance(target, r) : record.manhattan;
    // Stops are looked up only in a room and only on request; elsewhere each record keeps 0 and
    // this key decides nothing.
    record.stopper =
        in_room && avoid_stoppers == 1 && unit.owner != nullptr && unit.owner->touches_stop(r) ? 1 : 0;
    record.direction = d;
    records[count++] = record;
  }
  const auto end = records.begin() + static_cast<std::ptrdiff_t>(count);
  shuffle_forward(records.begin() + static_cast<std::ptrdiff_t>(first_step), end, unit.get_ai()->move_rng);
  std::array<step_score_t, 5> buffer;
  buffered_stable_sort(records.begin(), end, buffer.begin(), [](const step_score_t& a, const step_score_t& b) {
    // Keys in falling weight: a step free of stops at distance 5 beats one touching a stop at
    // distance 0. At equal distance the smaller manhattan sum wins, and then the nearer centre.
    if (a.stopper != b.stopper) return a.stopper < b.stopper;
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.manhattan != b.manhattan) return a.manhattan < b.manhattan;
    return a.centre_distance < b.centre_distance;
  });
  // Cleared for every caller; one that wants its goal remembered must set it again after this
  // returns.
  unit.get_ai()->goal_cell = logic::kNoCell;
  const std::int32_t option = step_option(mode);
  for (auto record = records.begin(); record != end; ++record) {
    // The remaining steps rank no better than standing still, so the search ends here, and staying
    // counts as success.
    if (record->direction == -1) return 1;
    // The first direction that passes the test ends the search; lower ranked ones are not tried
    // after it.
    if (logic::can_step_dir(unit, record->direction, option)) {
      logic::move_unit_step(orders, unit, mode, avoid_stoppers, record->direction, false);
      return 1;
    }
  }
  return 0;
}

bool step_toward_cell(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode, std::int32_t no_stay,
                      std::int32_t avoid_stoppers, grid_point_t point) {
  return step_toward_area(orders, unit, mode, no_stay, avoid_stoppers, cell_area(point)) != 0;
}

bool leave_room_step(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode, std::int32_t room) {
  const stratum::floor_structure_t* floor = floor_of(unit);
  if (floor == nullptr) return false;
  const std::vector<stratum::grid_no>& exits = floor->room_exit_list(room);
  if (exits.empty()) return false;
  logic::ai_t& ai = *unit.get_ai();
  logic::cell_t goal = ai.goal_cell;
  // The binary search relies on the exit list being sorted ascending by cell number. A goal that
  // is not an exit of this room is dropped, and a new one is chosen below.
  if (goal != logic::kNoCell &&
      !std::binary_search(exits.begin(), exits.end(), static_cast<stratum::grid_no>(goal))) {
    ai.goal_cell = logic::kNoCell;
    goal = logic::kNoCell;
  }
  if (goal == logic::kNoCell) {
    if (ai.waypoints.empty()) {
      // The draw includes both ends, so the last index is one less than the size: three exits draw
      // from 0 to 2.
      const std::int32_t last = static_cast<std::int32_t>(exits.size()) - 1;
      goal = static_cast<logic::cell_t>(
          exits[static_cast<std::size_t>(draw_uniform_int_from(ai.move_rng, 0, last))]);
    } else {
      // The floor's exit list is const, so a copy is shuffled, taken from the turn pool. The
      // shuffle settles ties, as the loop keeps the first exit with the best position.
      std::pmr::vector<stratum::grid_no> shuffled(exits.begin(), exits.end(), turn_pool(unit.owner));
      shuffle_forward(shuffled.begin(), shuffled.end(), ai.move_rng);
      std::size_t best_position = 0;
      for (const stratum::grid_no exit : shuffled) {
        const std::size_t position = history_position(ai.waypoints, static_cast<logic::cell_t>(exit));
        // The first exit is taken whatever its position, even 0. With waypoints A, B and exits A,
        // B, C the positions are 0, 1 and 2, so C, not among the waypoints, wins.
        if (goal == logic::kNoCell || position > best_position) {
          goal = static_cast<logic::cell_t>(exit);
          best_position = position;
        }
      }
    }
  }
  const std::int32_t r = step_toward_area(orders, unit, mode, 0, 1, cell_area(goal_point(goal)));
  // step_toward_area has cleared the goal; writing it back makes the unit head for the same exit
  // next turn instead of drawing again.
  ai.goal_cell = goal;
  return r != 0;
}

bool flee_step(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode, std::int32_t room,
               const unit::unit_t& other) {
  const stratum::floor_structure_t* floor = floor_of(unit);
  if (floor == nullptr) return false;
  const std::vector<stratum::grid_no>& exits = floor->room_exit_list(room);
  if (exits.empty()) return false;
  const float_point_t u = rect_center(unit.area);
  const float_point_t o = rect_center(other.area);
  stratum::grid_no best = stratum::outside_grid;
  float best_d = std::numeric_limits<float>::max();
  for (const stratum::grid_no e : exits) {
    const grid_point_t p = from_grid_no(e);
    // An exit without a valid point gets NaN coordinates, which make both comparisons below false,
    // so it is never chosen.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float ex = p == kInvalidPoint ? nan : static_cast<float>(p.x);
    const float ez = p == kInvalidPoint ? nan : static_cast<float>(p.z);
    const float du = (u.x - ex) * (u.x - ex) + (u.z - ez) * (u.z - ez);
    const float dother = (o.x - ex) * (o.x - ex) + (o.z - ez) * (o.z - ez);
    // Squared distances are enough for comparing. With the unit at x 2 and the foe at x 0 on one
    // line, an exit at 5 gives 9 against 25 and qualifies, while one at 1 gives 1 against 1 and
    // does not. Equal exits keep the earlier one.
    if (du < best_d && dother > du) {
      best = e;
      best_d = du;
    }
  }
  if (best == stratum::outside_grid) return false;
  const std::int32_t r = step_toward_area(orders, unit, mode, 0, 0, cell_area(from_grid_no(best)));
  // Stored after the step because step_toward_area clears it. This routine does not read an
  // earlier goal: the exit is chosen afresh on each call.
  unit.get_ai()->goal_cell = static_cast<logic::cell_t>(best);
  return r != 0;
}

}  // namespace velkor::battle::npc
