// The step candidates: the loop that tries them, the approach that stays when no step ranks
// before standing still, corridor following by the history, and the room exits a unit heads for.
#include "battle/npc/step_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/core/system.h"
#include "tests/battle/npc/npc_steps_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace step_candidates_test {

using namespace velkor::battle;
using npc_steps_test::kEnemy;
using npc_steps_test::kPlayerSide;

const std::vector<std::string> kOpenRoom = {"11111", "11111", "11111", "11111", "11111"};
// Room 1 below two exits, (1, 0) and (5, 0).
const std::vector<std::string> kTwoExits = {"#.###.#", "#11111#", "#11111#", "#11111#"};

logic::cell_t CellOf(grid_point_t point) { return static_cast<logic::cell_t>(to_grid_no(point)); }

using StepCandidatesTest = npc_steps_test::NpcStepsTest;

TEST_F(StepCandidatesTest, CandidatesOffTheFloorHaveNoCellAndTheLoopStopsAtAStay) {
  Floor(kOpenRoom);
  const npc::step_candidate_t corner = npc::make_step_candidate({0, 0}, 7);
  EXPECT_EQ(corner.x, -1);
  EXPECT_EQ(corner.cell, 0xFFFFFFFFu);
  EXPECT_EQ(npc::make_step_candidate({2, 2}, 3).cell, CellOf({3, 3}));
  EXPECT_EQ(npc::make_step_candidate({2, 2}, -1).cell, CellOf({2, 2}));

  auto unit = Unit({0, 2}, kEnemy);
  struct case_t {
    std::vector<std::int32_t> directions;
    std::int32_t result;
    grid_point_t end;
  } cases[] = {
      {{-1, 2}, -1, {0, 2}},  // a stay first: the open step after it is never tried
      {{6, 2}, 1, {1, 2}},    // off the floor, then open
      {{6, 5, 7}, 0, {0, 2}},
  };
  for (const case_t& c : cases) {
    unit->area = {0, 2, 1, 3};
    std::vector<npc::step_candidate_t> candidates;
    for (std::int32_t d : c.directions) candidates.push_back(npc::make_step_candidate({0, 2}, d));
    act::orders_t orders;
    EXPECT_EQ(npc::try_step_candidates(orders, *unit, 0, 0, candidates, 0), c.result);
    EXPECT_EQ(At(*unit), c.end);
    EXPECT_EQ(orders.size(), c.result == 1 ? 1u : 0u);
  }
}

TEST_F(StepCandidatesTest, AWarmDrawReusesItsListAndTheFacingGoesFirstAsAStablePartitionPutsIt) {
  Floor(kOpenRoom);
  for (const std::int32_t facing : {0, 3, 7, -1}) {
    for (const std::uint64_t seed : {1ull, 5ull, 0x9e3779b97f4a7c15ull}) {
      auto fresh = Unit({2, 2}, kEnemy, seed);
      auto warm = Unit({2, 2}, kEnemy, seed);
      std::vector<npc::step_candidate_t> expected = *npc::collect_step_candidates(*fresh);
      std::stable_partition(expected.begin(), expected.end(),
                            [facing](const npc::step_candidate_t& c) { return c.direction == facing; });

      std::vector<std::int32_t> directions;
      long allocations = 0;
      {
        const test_support::AllocationCount count;
        const npc::step_candidates_loan_t candidates = npc::collect_step_candidates(*warm);
        npc::put_direction_first(*candidates, facing);
        allocations = count.count();
        for (const npc::step_candidate_t& c : *candidates) directions.push_back(c.direction);
      }
      EXPECT_EQ(allocations, 0) << "the last draw's list came back with its room";
      std::vector<std::int32_t> expected_directions;
      for (const npc::step_candidate_t& c : expected) expected_directions.push_back(c.direction);
      EXPECT_EQ(directions, expected_directions) << "facing " << facing << " seed " << seed;
      EXPECT_EQ(warm->get_ai()->move_rng.state(), fresh->get_ai()->move_rng.state());
    }
  }
}

TEST_F(StepCandidatesTest, AnApproachStepsOnlyWhenAStepRanksBeforeStandingStill) {
  struct case_t {
    std::vector<std::string> rows;
    grid_point_t unit;
    grid_point_t target;
    std::int32_t no_stay;
    std::set<std::pair<std::int32_t, std::int32_t>> ends;
  } cases[] = {
      // Orthogonally next to the occupied target: every free step at best ties with staying.
      {kOpenRoom, {2, 2}, {3, 2}, 0, {{2, 2}}},
      // Diagonally next to it: the cells orthogonally next to the target are closer by Manhattan.
      {kOpenRoom, {2, 2}, {3, 3}, 0, {{3, 2}, {2, 3}}},
      // Without the stay choice the best free step is taken.
      {kOpenRoom, {2, 2}, {3, 2}, 1, {{3, 1}, {3, 3}}},
      // In a corridor only orthogonal steps count, even towards a diagonal target.
      {{"....", "....", "...."}, {1, 1}, {2, 2}, 0, {{2, 1}, {1, 2}}},
  };
  for (const case_t& c : cases) {
    for (std::uint64_t seed : {1ull, 2ull, 7ull, 0x9e3779b97f4a7c15ull}) {
      Floor(c.rows);
      auto unit = Unit(c.unit, kEnemy, seed);
      Unit(c.target, kPlayerSide);
      unit->get_ai()->goal_cell = 5;
      act::orders_t orders;
      EXPECT_EQ(npc::step_toward_area(orders, *unit, 0, c.no_stay, 0,
                                      {c.target.x, c.target.z, c.target.x + 1, c.target.z + 1}),
                1);
      const grid_point_t end = At(*unit);
      EXPECT_EQ(c.ends.count({end.x, end.z}), 1u)
          << c.unit.x << "," << c.unit.z << " -> " << end.x << "," << end.z << " seed " << seed;
      EXPECT_EQ(orders.size(), end == c.unit ? 0u : 1u);
      EXPECT_EQ(unit->get_ai()->goal_cell, logic::kNoCell);
    }
  }
}

TEST_F(StepCandidatesTest, AvoidingStoppersRanksStopperContactLast) {
  struct case_t {
    std::int32_t avoid_stoppers;
    std::set<std::pair<std::int32_t, std::int32_t>> ends;
  } cases[] = {
      {0, {{3, 2}}},
      {1, {{3, 1}, {3, 3}}},
  };
  for (const case_t& c : cases) {
    for (std::uint64_t seed : {1ull, 2ull, 3ull}) {
      Floor(kOpenRoom);
      LayStop({3, 2}, 0x3f7);
      auto unit = Unit({2, 2}, kEnemy, seed);
      act::orders_t orders;
      EXPECT_EQ(npc::step_toward_area(orders, *unit, 0, 0, c.avoid_stoppers, {4, 2, 5, 3}), 1);
      EXPECT_EQ(c.ends.count({unit->area.x0, unit->area.z0}), 1u) << c.avoid_stoppers << " seed " << seed;
    }
  }
}

TEST_F(StepCandidatesTest, FollowingACorridorTriesTheCellsVisitedLatelyLast) {
  const std::vector<std::string> line = {"....."};
  struct case_t {
    grid_point_t unit;
    std::vector<grid_point_t> history;  // most recent first
    std::int32_t result;
    grid_point_t end;
  } cases[] = {
      {{2, 0}, {{1, 0}}, 1, {3, 0}},
      {{2, 0}, {{3, 0}, {1, 0}}, 1, {1, 0}},  // the older visit comes before the latest
      {{4, 0}, {{3, 0}}, 1, {3, 0}},          // a dead end goes back the way it came
      {{2, 0}, {}, 0, {2, 0}},
  };
  for (const case_t& c : cases) {
    for (std::uint64_t seed : {3ull, 11ull}) {
      Floor(line);
      auto unit = Unit(c.unit, kEnemy, seed);
      logic::ai_t& ai = *unit->get_ai();
      for (grid_point_t p : c.history) ai.history.push_back(CellOf(p));
      act::orders_t orders;
      EXPECT_EQ(npc::follow_corridor(orders, *unit, 0), c.result);
      EXPECT_EQ(At(*unit), c.end) << c.unit.x << " seed " << seed;
      if (c.history.empty()) {
        EXPECT_EQ(ai.move_rng.state(), seed);
      }
    }
  }
}

TEST_F(StepCandidatesTest, LeavingARoomKeepsItsExitAndPrefersOneNotPassedLately) {
  for (std::uint64_t seed : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull}) {
    Floor(kTwoExits);
    const logic::cell_t west = CellOf({1, 0});
    const logic::cell_t east = CellOf({5, 0});
    auto unit = Unit({3, 3}, kEnemy, seed);
    logic::ai_t& ai = *unit->get_ai();
    act::orders_t orders;
    ASSERT_TRUE(npc::leave_room_step(orders, *unit, 0, 0));
    const logic::cell_t goal = ai.goal_cell;
    ASSERT_TRUE(goal == west || goal == east);
    ASSERT_TRUE(npc::leave_room_step(orders, *unit, 0, 0));
    EXPECT_EQ(ai.goal_cell, goal);
    EXPECT_EQ(orders.size(), 2u);

    // A goal that is no exit of the room is dropped; the exit passed lately comes last.
    ai.goal_cell = CellOf({3, 1});
    ai.waypoints = {west};
    ASSERT_TRUE(npc::leave_room_step(orders, *unit, 0, 0));
    EXPECT_EQ(ai.goal_cell, east) << seed;
    ai.goal_cell = logic::kNoCell;
    ai.waypoints = {west, east};
    ASSERT_TRUE(npc::leave_room_step(orders, *unit, 0, 0));
    EXPECT_EQ(ai.goal_cell, east) << seed;
  }
  // A room without exits draws nothing.
  Floor(kOpenRoom);
  auto closed = Unit({2, 2}, kEnemy, 9);
  act::orders_t orders;
  EXPECT_FALSE(npc::leave_room_step(orders, *closed, 0, 0));
  EXPECT_EQ(closed->get_ai()->move_rng.state(), 9u);
}

TEST_F(StepCandidatesTest, FleeingTakesTheNearestExitOnTheUnitsOwnSide) {
  const logic::cell_t west = 1;  // (1, 0) and (5, 0) of the seven-cell-wide floor
  const logic::cell_t east = 5;
  struct case_t {
    grid_point_t unit;
    grid_point_t other;
    bool fled;
    logic::cell_t goal;
  } cases[] = {
      {{2, 2}, {5, 3}, true, west},
      {{4, 2}, {1, 3}, true, east},
      {{4, 1}, {5, 1}, true, west},  // the nearer exit is nearer to the other unit
      {{4, 2}, {5, 0}, true, west},  // the other unit stands on the nearer exit
      {{3, 3}, {3, 1}, false, logic::kNoCell},
  };
  for (const case_t& c : cases) {
    Floor(kTwoExits);
    auto unit = Unit(c.unit, kEnemy);
    auto other = Unit(c.other, kPlayerSide);
    act::orders_t orders;
    EXPECT_EQ(npc::flee_step(orders, *unit, 0, 0, *other), c.fled) << c.unit.x;
    EXPECT_EQ(unit->get_ai()->goal_cell, c.goal) << c.unit.x;
  }
}

TEST_F(StepCandidatesTest, KeepingAwayStepsFromTheFarthestUnit) {
  for (std::uint64_t seed : {1ull, 2ull, 3ull}) {
    Floor(kOpenRoom);
    auto unit = Unit({2, 2}, kEnemy, seed);
    auto foe = Unit({3, 2}, kPlayerSide);
    act::orders_t orders;
    ASSERT_TRUE(npc::keep_away_step(orders, *unit, 0, *foe));
    // Every step away from (3, 2) scores 2 in a room; the west column is as far as it gets.
    EXPECT_EQ(unit->area.x0, 1) << seed;
  }
}

}  // namespace step_candidates_test
