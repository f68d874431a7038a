// Walking and dashing: the held refusal, the walk's probe, back-off and exchange simulation with
// every position put back, the dash's stops, passed areas and the player's push-back.
#include <gtest/gtest.h>

#include <vector>

#include "battle/act/orders/actors/dash_actor.h"
#include "battle/core/system.h"
#include "battle/logic/movement/move_actions.h"
#include "tests/battle/logic/movement/move_actions_fixture.h"

namespace {

using namespace velkor::battle;

// Drives walks and dashes through before_compute on a floor drawn as text, one character per cell,
// then reads positions, the plan on entry_ and the suborders logged in act_. In the records built
// here kind 51 goes with a walk and kind 20 with a dash. The step count comes next, and a third
// argument of 1 goes with the dash being shown. Facing 2 points along growing x. act_ and entry_
// belong to the fixture, so a test with several cases clears the log or ends the battle between
// them.
class WalkActionTest : public move_test::MoveTest {};
class DashActionTest : public move_test::MoveTest {};

// Suborders of other kinds fail the cast and are skipped, so the result holds just the dashes, in
// log order. The pointers are borrowed: they hold only while the action keeps its suborders.
std::vector<act::dash_actor_t*> Dashes(const act::action_t& act) {
  std::vector<act::dash_actor_t*> found;
  for (const auto& suborder : act.log_suborders)
    if (auto* dash = dynamic_cast<act::dash_actor_t*>(suborder.get())) found.push_back(dash);
  return found;
}

TEST_F(WalkActionTest, AHeldUserIsRefusedWithOneLineNamingTheSkillAndNothingMoves) {
  Floor({"111111"});
  auto player = Place({0, 0}, 0x0001);
  player->dir = 2;
  auto holder = Place({1, 0}, 0x0100);
  // The first unit holds the second, so it is the player who cannot leave.
  unit::begin_hug(*holder, *player);
  for (std::int32_t kind : {51, 20}) {
    // The log is emptied for each kind; otherwise the line left by the walk would still be there
    // when the dash is checked for exactly one.
    act_.log_suborders.clear();
    const auto record = Record(kind, 3);
    std::unique_ptr<logic::has_global_before_compute_t> action;
    if (kind == 51)
      action = Make<logic::walk_t>(record, player);
    else
      action = Make<logic::dash_t>(record, player);
    EXPECT_FALSE(action->before_compute({entry_.get()})) << kind;
    const auto lines = Lines<3>();
    ASSERT_EQ(lines.size(), 1u) << kind;
    // A reverse search limited to position 0 is a prefix test: the line has to begin with this
    // text, not merely contain it.
    EXPECT_EQ(lines[0].rfind("m223|", 0), 0u);
    EXPECT_NE(lines[0].find("Dash"), std::string::npos);
    EXPECT_EQ(At(*player), (grid_point_t{0, 0}));
    EXPECT_EQ(entry_->walk_plan, nullptr);
  }
}

TEST_F(WalkActionTest, ThePlayerPassesACompanionByChangingPlacesAndEveryoneIsPutBack) {
  Floor({"111111"});
  auto player = Place({0, 0}, 0x0001);
  player->dir = 2;
  auto companion = Companion({2, 0}, 1);
  const auto record = Record(51, 2);
  auto walk = Make<logic::walk_t>(record, player);
  ASSERT_TRUE(walk->before_compute({}));
  ASSERT_NE(entry_->walk_plan, nullptr);
  const logic::walk_plan_t& plan = *entry_->walk_plan;
  // Two steps from x 0 end on x 2, where the companion stands. Backing off alone would leave the
  // player on x 1, so a count of 2 shows that the exchange was tried and taken.
  EXPECT_EQ(plan.steps, 2) << "the probe backed off the companion's cell; the exchange got farther";
  EXPECT_TRUE(plan.active);
  EXPECT_EQ(plan.start, (grid_point_t{0, 0}));
  ASSERT_EQ(plan.displaced.size(), 1u);
  EXPECT_EQ(plan.displaced.begin()->serial, companion->serial);
  // The companion's planned cell is x 1, the one the player leaves with the last step.
  EXPECT_EQ(plan.displaced.begin()->cell, (grid_point_t{1, 0}));
  // The simulation moves both units to find the plan, so these checks prove that it only records
  // the result and leaves the floor as it was.
  EXPECT_EQ(At(*player), (grid_point_t{0, 0}));
  EXPECT_EQ(At(*companion), (grid_point_t{2, 0}));

  const auto old_plan = entry_->walk_plan;
  // With the companion on x 5, outside the two steps, the same action finds a free path and nobody
  // has to change places.
  companion->area = {5, 0, 6, 1};
  ASSERT_TRUE(walk->before_compute({}));
  EXPECT_NE(entry_->walk_plan, old_plan) << "a new plan replaces the old one";
  EXPECT_TRUE(entry_->walk_plan->displaced.empty());
}

TEST_F(WalkActionTest, WalksThatGetNowhereMakeNoPlan) {
  struct Case {
    const char* name;
    std::int32_t steps;
    std::int32_t facing;
    const char* row;
  } cases[] = {
      {"no steps", 0, 2, "111111"},
      {"negative steps", -2, 2, "111111"},
      {"no direction", 3, 8, "111111"},
      {"a wall ahead", 3, 2, "1#1111"},
  };
  // Each case has its own floor and battle, so no unit of one row can stand in the way of the
  // next.
  for (const Case& c : cases) {
    Floor({c.row});
    auto player = Place({0, 0}, 0x0001);
    player->dir = c.facing;
    const auto record = Record(51, c.steps);
    auto walk = Make<logic::walk_t>(record, player);
    EXPECT_FALSE(walk->before_compute({})) << c.name;
    EXPECT_EQ(entry_->walk_plan, nullptr) << c.name;
    EXPECT_EQ(At(*player), (grid_point_t{0, 0})) << c.name;
    EndBattle();
  }
}

TEST_F(WalkActionTest, AWalkerOffThePlayersSideAndTheCompanionItPassedArePutBack) {
  Floor({"111111"});
  auto enemy = Place({0, 0}, 0x0100);
  enemy->dir = 2;
  auto companion = Companion({1, 0}, 1);
  const auto record = Record(51, 3);
  auto walk = Make<logic::walk_t>(record, enemy);
  // The answer is not checked: whatever the walk decides, both units have to be back on their
  // cells afterwards. The companion stands on the very first cell of the path, so the walk has to
  // deal with it at once.
  walk->before_compute({});
  EXPECT_EQ(At(*enemy), (grid_point_t{0, 0}));
  EXPECT_EQ(At(*companion), (grid_point_t{1, 0}));
}

TEST_F(DashActionTest, StopsBeforeThePrimaryAreaAndListsEachPassedArea) {
  Floor({"11111111"});
  auto player = Place({0, 0}, 0x0001);
  player->dir = 2;
  std::vector<grid_rect_t> passed;
  logic::passed_area_sink() = [&](system_t&, const grid_rect_t& area, bool flag) {
    EXPECT_FALSE(flag);
    passed.push_back(area);
  };
  // The area covers x 4 only, so three of the six steps are taken, to x 1, 2 and 3, and the fourth
  // would enter it.
  act_.primary_area = {4, 0, 5, 1};
  const auto record = Record(20, 6, 1);
  auto dash = Make<logic::dash_t>(record, player);
  EXPECT_TRUE(dash->before_compute({entry_.get()}));
  EXPECT_EQ(At(*player), (grid_point_t{3, 0}));
  // The starting cell is not reported and the stopping cell is. The far edges of a rectangle are
  // exclusive, so {1, 0, 2, 1} is the single cell x 1.
  EXPECT_EQ(passed, (std::vector<grid_rect_t>{{1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}}));
  EXPECT_EQ(act_.user.area, (grid_rect_t{3, 0, 4, 1}));
  const auto dashes = Dashes(act_);
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0]->target, player->serial);
  EXPECT_EQ(dashes[0]->facing, 2);
  EXPECT_EQ(dashes[0]->x, 3);
  EXPECT_TRUE(dashes[0]->player);
}

// Minus two steps from x 5 lead to x 3 while the unit still looks towards growing x. The false
// answer goes with the empty target list, not with a lack of movement.
TEST_F(DashActionTest, ABackwardDashKeepsTheFacingAndWithoutTargetsAnswersFalse) {
  Floor({"11111111"});
  auto unit = Place({5, 0}, 0x0100);
  unit->dir = 2;
  const auto record = Record(20, -2);
  auto dash = Make<logic::dash_t>(record, unit);
  EXPECT_FALSE(dash->before_compute({}));
  EXPECT_EQ(At(*unit), (grid_point_t{3, 0}));
  EXPECT_EQ(unit->dir, 2);
  EXPECT_TRUE(Dashes(act_).empty()) << "offset 36 clear shows no dash";
}

TEST_F(DashActionTest, ALargerDasherStartingInsideItsOwnAreaStopsAtOnce) {
  Floor({"11111111", "11111111"});
  auto unit = Place({0, 0}, 0x0100, 2);
  unit->dir = 2;
  // The area is the dasher's own 2x2 square, so the stop condition already holds before the first
  // step. The answer is still true, since a target was passed.
  act_.primary_area = unit->area;
  const auto record = Record(20, 3);
  auto dash = Make<logic::dash_t>(record, unit);
  EXPECT_TRUE(dash->before_compute({entry_.get()}));
  EXPECT_EQ(At(*unit), (grid_point_t{0, 0}));
}

// The player goes from x 1 to x 3, onto the first companion. That one is pushed back against the
// dash: x 2 is taken by the second, so it ends on x 1, which the player left. The second no longer
// shares a cell with anyone and stays.
TEST_F(DashActionTest, ThePlayerEndingOnCompanionsPushesThemBackInPartyOrder) {
  Floor({"11111111"});
  auto player = Place({1, 0}, 0x0001);
  player->dir = 2;
  auto first = Companion({3, 0}, 1);
  auto second = Companion({2, 0}, 2);
  const auto record = Record(20, 2);
  auto dash = Make<logic::dash_t>(record, player);
  dash->before_compute({});
  EXPECT_EQ(At(*player), (grid_point_t{3, 0}));
  EXPECT_EQ(At(*first), (grid_point_t{1, 0})) << "pushed off the player, then off the second";
  EXPECT_EQ(At(*second), (grid_point_t{2, 0}));
  const auto dashes = Dashes(act_);
  // The record leaves the player's own dash unshown, so the single dash logged is that of the
  // pushed companion.
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0]->target, first->serial);
  EXPECT_EQ(dashes[0]->x, 1);
  EXPECT_FALSE(dashes[0]->player);
  EXPECT_EQ(act_.moved_areas.at(first->serial), (grid_rect_t{1, 0, 2, 1}));
}

TEST_F(DashActionTest, ADashThatCannotLeaveNeitherDragsNorPushes) {
  Floor({"1#111111"});
  auto player = Place({0, 0}, 0x0001);
  player->dir = 2;
  // The companion shares the player's cell, yet it must not be pushed, because the wall on x 1
  // stops the dash before it starts. The record asks for a shown dash, so the empty log also comes
  // from not moving.
  auto companion = Companion({0, 0}, 1);
  const auto record = Record(20, 3, 1);
  auto dash = Make<logic::dash_t>(record, player);
  dash->before_compute({});
  EXPECT_EQ(At(*companion), (grid_point_t{0, 0}));
  EXPECT_TRUE(Dashes(act_).empty());
}

}  // namespace
