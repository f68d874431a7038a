// The pursuit step: the choice among the neighbouring cells in sight with its threat counts and
// role-dependent order, the corridor blocking of a strict approach, and the route steps out of
// sight; with the corridor stretch lookup the route steps use.
#include "battle/npc/enemy_pursuit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/npc/corridor_stretch.h"
#include "tests/battle/npc/npc_steps_fixture.h"

namespace enemy_pursuit_test {

using namespace velkor::battle;
using npc_steps_test::kEnemy;
using npc_steps_test::kPlayerSide;
using velkor::info::skillinf_t;

constexpr std::int32_t kAttack = 0x10000720;
constexpr std::int32_t kRange = 0x22000720;
constexpr std::int32_t kCompanion = 0x0002;

const std::vector<std::string> kOpenRoom = {"1111111", "1111111", "1111111", "1111111", "1111111"};
// Rooms 1 and 2 side by side behind a wall, joined by a corridor below them: exits (1, 3) and
// (5, 3).
const std::vector<std::string> kRoundabout = {"111#222", "111#222", "111#222", "#.###.#", "#.....#"};

grid_rect_t CellArea(grid_point_t p) { return {p.x, p.z, p.x + 1, p.z + 1}; }

class EnemyPursuitTest : public npc_steps_test::NpcStepsTest {
 protected:
  // Floors whose units strike the eight cells around them with `kAttack`.
  system_t& ArmedFloor(const std::vector<std::string>& rows) {
    skillinf_t attack = rules_test::Effect(kAttack, 2, 0, 0x20);
    attack.attack_id = kRange;
    system_t& world = Floor(rows, {attack});
    battle_test::RangeWriter()
        .entry(kRange, 1, 0, {{-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}})
        .install();
    return world;
  }
  void Arm(battle_test::TestUnit& unit) { Give(unit, 94, kAttack); }
};

TEST_F(EnemyPursuitTest, InSightAStepMustRankBeforeStandingStill) {
  struct case_t {
    grid_point_t unit;
    grid_point_t target;
    std::int32_t result;
    std::vector<grid_point_t> ends;
  } cases[] = {
      {{3, 2}, {4, 2}, -1, {{3, 2}}},
      {{3, 2}, {4, 3}, 1, {{4, 2}, {3, 3}}},
      {{1, 2}, {4, 2}, 1, {{2, 2}}},
  };
  for (const case_t& c : cases) {
    for (std::uint64_t seed : {1ull, 5ull, 0xabcdefull}) {
      Floor(kOpenRoom);
      auto unit = Unit(c.unit, kEnemy, seed);
      Unit(c.target, kPlayerSide);
      act::orders_t orders;
      EXPECT_EQ(npc::run_enemy_action(orders, *unit, 0, 0, 0, true, 0, CellArea(c.target)), c.result);
      const grid_point_t end = At(*unit);
      EXPECT_NE(std::find(c.ends.begin(), c.ends.end(), end), c.ends.end())
          << c.unit.x << " -> " << end.x << "," << end.z << " seed " << seed;
      EXPECT_EQ(unit->get_ai()->goal_cell, logic::kNoCell);
    }
  }
}

TEST_F(EnemyPursuitTest, ThePlayersSidePrefersTheSaferCellAndEnemiesTheShorterPath) {
  // From (2, 2) towards (5, 2): east ties with north-east and south-east on king moves and is
  // shorter by Manhattan; a striker at (4, 3) reaches east and south-east only.
  struct case_t {
    std::int32_t mover;
    std::int32_t striker;
    grid_point_t end;
  } cases[] = {
      {kCompanion, kEnemy, {3, 1}},
      {kEnemy, kPlayerSide, {3, 2}},
  };
  for (const case_t& c : cases) {
    for (std::uint64_t seed : {1ull, 2ull, 3ull, 4ull}) {
      ArmedFloor(kOpenRoom);
      auto mover = Unit({2, 2}, c.mover, seed);
      auto striker = Unit({4, 3}, c.striker);
      Arm(*striker);
      ASSERT_NE(striker->get_normal_attack().skillinf, nullptr);
      act::orders_t orders;
      EXPECT_EQ(npc::run_enemy_action(orders, *mover, 0, 0, 0, true, 0, CellArea({5, 2})), 1);
      EXPECT_EQ(At(*mover), c.end) << c.mover << " seed " << seed;
      EXPECT_EQ(mover->area.x1 - mover->area.x0, 1);
    }
  }
}

TEST_F(EnemyPursuitTest, OutsideARoomAnEnemyTakesTheStepFewerFoesReachAmongEquallyNearOnes) {
  // Outside a room only the four straight steps count: from (2, 2) towards (5, 4) east and south
  // are equally near, and a striker of the player's side at (1, 4) reaches the south cell only.
  for (std::uint64_t seed : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull, 7ull, 8ull}) {
    ArmedFloor(kOpenRoom);
    auto mover = Unit({2, 2}, kEnemy, seed);
    auto striker = Unit({1, 4}, kPlayerSide);
    Arm(*striker);
    act::orders_t orders;
    EXPECT_EQ(npc::run_enemy_action(orders, *mover, 0, 0, 0, true, -1, CellArea({5, 4})), 1);
    EXPECT_EQ(At(*mover), (grid_point_t{3, 2})) << "seed " << seed;
  }
}

TEST_F(EnemyPursuitTest, AStrictApproachBlockedInACorridorKeepsOnlyCloserSteps) {
  struct case_t {
    std::vector<std::string> rows;
    grid_point_t target;
    std::int32_t result;
    grid_point_t end;
  } cases[] = {
      // Back along the corridor is no closer: no step, and no straight approach.
      {{"......."}, {6, 0}, 0, {2, 0}},
      // Beside the foe a step down brings it closer.
      {{".......", "......."}, {6, 1}, 1, {2, 1}},
  };
  for (const case_t& c : cases) {
    ArmedFloor(c.rows);
    auto companion = Unit({2, 0}, kCompanion, 3);
    Arm(*companion);
    Unit({3, 0}, kEnemy);
    bool blocked = false;
    act::orders_t orders;
    EXPECT_EQ(npc::run_enemy_action(orders, *companion, 0, 1, 1, true, -1, CellArea(c.target), &blocked),
              c.result);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(At(*companion), c.end) << c.rows.size();

    // Not strict: no blocking test, and the straight approach is there at the end.
    companion->area = CellArea({2, 0});
    orders.clear();
    EXPECT_EQ(npc::run_enemy_action(orders, *companion, 0, 1, 0, true, -1, CellArea(c.target), &blocked), 1);
    EXPECT_FALSE(blocked);
  }
}

TEST_F(EnemyPursuitTest, OutOfSightTheRouteLeadsOutOfTheRoom) {
  struct case_t {
    grid_point_t unit;
    bool aware;
    std::int32_t result;
    grid_point_t end;
  } cases[] = {
      // Towards the exit (1, 3), not at the wall between the rooms.
      {{2, 0}, false, 1, {1, 1}},
      // In sight nothing beats standing still at the wall.
      {{2, 0}, true, -1, {2, 0}},
      // In the corridor, with the target in a room, straight on along it.
      {{2, 4}, false, 1, {3, 4}},
  };
  for (const case_t& c : cases) {
    for (std::uint64_t seed : {1ull, 2ull, 9ull}) {
      Floor(kRoundabout);
      auto unit = Unit(c.unit, kEnemy, seed);
      const std::int32_t room = system_->stratum->structure->room_index_at(c.unit);
      act::orders_t orders;
      EXPECT_EQ(npc::run_enemy_action(orders, *unit, 0, 0, 0, c.aware, room, CellArea({4, 0})), c.result);
      EXPECT_EQ(At(*unit), c.end) << c.unit.x << "," << c.unit.z << " seed " << seed;
    }
  }
}

TEST_F(EnemyPursuitTest, ASingleRecordIsTriedWithoutADraw) {
  Floor({"..."});
  auto unit = Unit({0, 0}, kEnemy, 77);
  act::orders_t orders;
  EXPECT_EQ(npc::run_enemy_action(orders, *unit, 0, 1, 1, true, -1, CellArea({2, 0})), 1);
  EXPECT_EQ(At(*unit), (grid_point_t{1, 0}));
  EXPECT_EQ(unit->get_ai()->move_rng.state(), 77u);
}

TEST_F(EnemyPursuitTest, TheCorridorStretchListsTheCellsBetweenInWalkingOrder) {
  Floor(kRoundabout);
  const velkor::stratum::floor_structure_t& floor = *system_->stratum->structure;
  const auto cell = [](std::int32_t x, std::int32_t z) { return to_grid_no({x, z}); };
  struct case_t {
    grid_point_t start;
    grid_point_t target;
    std::vector<grid_point_t> obstacles;
    bool found;
    bool backwards;
    std::vector<grid_point_t> inner;
  } cases[] = {
      {{2, 4}, {5, 3}, {}, true, false, {{3, 4}, {4, 4}, {5, 4}}},
      {{5, 3}, {1, 4}, {}, true, true, {{5, 4}, {4, 4}, {3, 4}, {2, 4}}},
      {{2, 4}, {5, 3}, {{4, 4}}, false, false, {}},
      {{2, 4}, {5, 3}, {{1, 4}}, true, false, {{3, 4}, {4, 4}, {5, 4}}},  // behind the start
      {{1, 2}, {5, 3}, {}, false, false, {}},                             // the start in a room
  };
  for (const case_t& c : cases) {
    std::vector<velkor::stratum::grid_no> obstacles;
    for (grid_point_t p : c.obstacles) obstacles.push_back(cell(p.x, p.z));
    const npc::corridor_stretch_t stretch =
        npc::corridor_route(floor, cell(c.start.x, c.start.z), cell(c.target.x, c.target.z), obstacles);
    EXPECT_EQ(stretch.found, c.found) << c.start.x << "," << c.start.z;
    EXPECT_EQ(stretch.backwards, c.backwards);
    std::vector<velkor::stratum::grid_no> inner;
    for (grid_point_t p : c.inner) inner.push_back(cell(p.x, p.z));
    EXPECT_EQ(stretch.inner, inner);
  }
}

}  // namespace enemy_pursuit_test
