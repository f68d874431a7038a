// Position swap: the preconditions, the placement per axis with both units lifted off the grid,
// and the exchange with its facings, records and dash suborder.
#include <gtest/gtest.h>

#include "battle/act/orders/actors/dash_actor.h"
#include "battle/core/system.h"
#include "battle/logic/movement/swap_action.h"
#include "tests/battle/logic/movement/move_actions_fixture.h"

namespace {

using namespace velkor::battle;

// Checks the swap at two levels: the free functions that judge and plan it, which leave the units
// in place, and the action that carries it out. Swap builds the action on the fixture's shared
// act_, so suborders of earlier swaps stay in the log within one test.
class SwapActionTest : public move_test::MoveTest {
 protected:
  // Runs one swap against one target and hands back the answer of apply. The subject belongs to
  // the caller, who reads the new facing and area from it; isolated sets the entry's flag for a
  // barrier between the two units.
  bool Swap(const velkor::info::skillinf_t& record, const std::shared_ptr<unit::unit_t>& user,
            const std::shared_ptr<unit::unit_t>& target, act::subject_t& subject, bool isolated = false) {
    auto action = Make<logic::swap_t>(record, user);
    logic::target_entry_t entry(target);
    entry.isolated = isolated ? 1 : 0;
    return action->apply(subject, entry);
  }
};

// On each axis where they differ, the two units trade ends of the span they cover together. A user
// on x 0 before a target on x 1 and 2 spans 0 to 2: the user goes to x 2 and the target starts on
// x 0, covering 0 and 1. That overlaps cells both held before, which is why they have to be lifted
// for the test of free space.
TEST_F(SwapActionTest, PlacementsPerAxisWithBothUnitsLiftedAndPutBack) {
  struct Case {
    const char* name;
    grid_point_t user;
    grid_point_t target;
    std::int32_t target_size;
    grid_point_t user_after;
    grid_point_t target_after;
  } cases[] = {
      {"two single cells", {1, 1}, {2, 1}, 1, {2, 1}, {1, 1}},
      {"before a large target, within its rows", {0, 1}, {1, 1}, 2, {2, 1}, {0, 1}},
      {"after a large target", {3, 1}, {1, 1}, 2, {1, 1}, {2, 1}},
      {"diagonally before a large target", {0, 0}, {1, 1}, 2, {2, 2}, {0, 0}},
  };
  for (const Case& c : cases) {
    Floor({"11111", "11111", "11111", "11111"});
    auto user = Place(c.user, 0x0001);
    auto target = Place(c.target, 0x0100, c.target_size);
    ASSERT_TRUE(logic::can_swap(*user, *target)) << c.name;
    const logic::swap_plan_t plan = logic::plan_swap(*user, *target);
    EXPECT_TRUE(plan.ok) << c.name;
    EXPECT_EQ((grid_point_t{plan.user_x, plan.user_z}), c.user_after) << c.name;
    EXPECT_EQ((grid_point_t{plan.target_x, plan.target_z}), c.target_after) << c.name;
    // Planning lifts both units, so their old cells are checked again here: a plan must not leave
    // anyone off the floor.
    EXPECT_EQ(At(*user), c.user) << c.name;
    EXPECT_EQ(At(*target), c.target) << c.name;
    EXPECT_EQ(logic::evaluate_swap(*user, *target), 0) << c.name;
    EndBattle();
  }
}

TEST_F(SwapActionTest, PreconditionsRefuseLargeUsersHeldUnitsSpecialTargetsAndDistance) {
  Floor({"11111", "11111", "11111"});
  auto user = Place({1, 1}, 0x0001);
  auto target = Place({2, 1}, 0x0100);
  auto far = Place({4, 1}, 0x0100);
  auto large = Place({0, 0}, 0x0001, 2);
  // The record is stored in the fixture's container because the unit keeps only a pointer to it; a
  // temporary would be gone before the checks.
  const velkor::info::unitinf_t& special =
      infos_.emplace_back(battle_test::UnitInfo(0x21000300, 1, 50.0f, 0x02));
  // This unit is directly next to the user, so distance cannot be what refuses it.
  auto fixed = Place({1, 2}, 0x0100);
  fixed->info = &special;
  EXPECT_FALSE(logic::can_swap(*user, *user));
  EXPECT_FALSE(logic::can_swap(*user, *far));
  EXPECT_FALSE(logic::can_swap(*large, *user)) << "a 2x2 user never swaps";
  EXPECT_FALSE(logic::can_swap(*user, *fixed));
  EXPECT_EQ(logic::evaluate_swap(*user, *far), 2);
  // The holds begin only after the other refusals have been checked, so that none of those can be
  // caused by a held unit.
  unit::begin_hug(*far, *target);
  EXPECT_FALSE(logic::can_swap(*user, *target)) << "a held target";
  unit::begin_hug(*far, *user);
  EXPECT_FALSE(logic::can_swap(*user, *fixed)) << "a held user";
}

TEST_F(SwapActionTest, TheExchangeLeavesBothBackToBackAndRecordsIt) {
  Floor({"11111", "11111", "11111"});
  auto user = Place({1, 1}, 0x0001);
  // Facing 4 is neither of the results, so the later 2 proves that the swap turned the user.
  user->dir = 4;
  auto target = Place({2, 1}, 0x0100);
  act::subject_t subject;
  subject.serial = target->serial;
  ASSERT_TRUE(Swap(Record(49, 0, 1), user, target, subject));
  EXPECT_EQ(At(*user), (grid_point_t{2, 1}));
  EXPECT_EQ(At(*target), (grid_point_t{1, 1}));
  // The user now stands on x 2 and looks towards growing x, the target stands on x 1 and looks the
  // other way.
  EXPECT_EQ(user->dir, 2);
  EXPECT_EQ(target->dir, 6);
  EXPECT_EQ(act_.user.facing, 2);
  EXPECT_EQ(act_.user.area, (grid_rect_t{2, 1, 3, 2}));
  EXPECT_TRUE(act_.user.moved);
  EXPECT_EQ(subject.facing, 6);
  EXPECT_EQ(subject.area, (grid_rect_t{1, 1, 2, 2}));
  ASSERT_EQ(act_.log_suborders.size(), 1u);
  auto* dash = dynamic_cast<act::dash_actor_t*>(act_.log_suborders[0].get());
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(dash->x, 2);
  EXPECT_TRUE(dash->player);

  act::subject_t kept;
  // The barrier has to refuse before anything moves, as the position check that follows shows.
  EXPECT_FALSE(Swap(Record(49, 1), user, target, kept, true)) << "a barrier between them";
  EXPECT_EQ(At(*user), (grid_point_t{2, 1}));
  ASSERT_TRUE(Swap(Record(49, 1), user, target, kept));
  // This second swap brings the user back to x 1, where standing back to back would mean facing 6.
  // The 2 therefore shows that the facing was kept.
  EXPECT_EQ(user->dir, 2) << "offset 32 keeps the user's facing";
  EXPECT_EQ(target->dir, 6);
}

}  // namespace
