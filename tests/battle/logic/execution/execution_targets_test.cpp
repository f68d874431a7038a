// The execution's small routines: the held object's discard by the record, the snapshots and the
// backward search, and the first action without byte 84 bit 2.
#include "battle/logic/execution/execution_targets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/act/orders/deaths/reward_orders.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace execution_targets_test {

using namespace velkor::battle;
using rules_test::Effect;

// A use with its user at (0, 0). SetUp wraps the unit in a target entry because the actions built
// below take the user as an entry, not as a unit.
class ExecutionTargetsTest : public rules_test::UseTest {
 protected:
  ExecutionTargetsTest() : UseTest(0x22000780) {}
  void SetUp() override {
    RulesTest::SetUp();
    Start();
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
  }
};

TEST_F(ExecutionTargetsTest, TheHeldObjectIsDiscardedAtTheMomentTheRecordGives) {
  auto record = Effect(0x22000780, 2);
  logic::append_held_object_discard(act_, nullptr, record);
  EXPECT_TRUE(act_.log_suborders.empty()) << "no object, no discard";
  logic::append_held_object_discard(act_, std::make_shared<int>(1), record);
  // The record is otherwise unchanged, so this one bit is what moves the discard from kind 2 to
  // kind 3.
  record.flags_84 = 0x80;
  logic::append_held_object_discard(act_, std::make_shared<int>(2), record);
  ASSERT_EQ(act_.log_suborders.size(), 2u);
  EXPECT_EQ(act_.log_suborders[0]->kind(), "discard_object_2");
  EXPECT_EQ(act_.log_suborders[1]->kind(), "discard_object_3") << "a standard attack record";
}

// A unit listed twice gets two snapshots. The search starts below the given position: from 3 it
// meets a at index 2, from 2 it passes b and meets a at index 0, and from 1 it sees only index 0
// and gives null for b.
TEST_F(ExecutionTargetsTest, SnapshotsFollowTheUnitsAndTheSearchFindsTheLastBeforeAPosition) {
  auto a = Place({1, 0}, 0x0100);
  auto b = Place({2, 0}, 0x0100);
  logic::owned_targets_t owned;
  logic::targets_t targets;
  logic::make_target_snapshots({a, b, a}, owned, targets);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0]->unit, a);
  EXPECT_EQ(targets[1]->unit, b);
  EXPECT_EQ(logic::find_snapshot_before(targets, 3, a->serial), targets[2]);
  EXPECT_EQ(logic::find_snapshot_before(targets, 2, a->serial), targets[0]);
  EXPECT_EQ(logic::find_snapshot_before(targets, 1, b->serial), nullptr);
  EXPECT_EQ(logic::find_snapshot_before(targets, 99, b->serial), targets[1]) << "past the end: from the end";
}

TEST_F(ExecutionTargetsTest, AWarmUseTakesItsSnapshotsWithoutTheHeap) {
  auto a = Place({1, 0}, 0x0100);
  auto b = Place({2, 0}, 0x0100);
  logic::owned_targets_t owned;
  logic::targets_t targets;
  logic::make_target_snapshots({a, b}, owned, targets);
  // Destroying the first snapshots lets their blocks serve the second call; the lists themselves
  // are kept.
  owned.clear();
  targets.clear();
  // Built before the counter starts, so that the list's own allocation is not counted.
  const logic::unit_list_t units{a, b};
  const test_support::AllocationCount count;
  logic::make_target_snapshots(units, owned, targets);
  EXPECT_EQ(count.count(), 0) << "the last use's snapshots gave their blocks back";
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0]->unit, a);
  EXPECT_EQ(targets[1]->unit, b);
  EXPECT_EQ(targets[1]->hp_snapshot, b->get_max_hp());
}

TEST_F(ExecutionTargetsTest, TheFirstActionWithoutTheConditionFlag) {
  // The 0x04 is the flag the search passes over; the other record lacks it.
  const auto only_conditions = Effect(0x22800780, 4, 0, 0x04);
  const auto damage = Effect(0x22800780, 2);
  std::vector<std::unique_ptr<logic::action_t>> actions;
  for (const auto* record : {&only_conditions, &damage})
    actions.push_back(
        std::make_unique<logic::action_t>(&act_, user_entry_.get(), &touched_, &context_, record, nullptr));
  EXPECT_EQ(logic::first_action_without_condition_flag(actions), actions[1].get());
  // With only the flagged action left the answer is null, not a fall back to the first action.
  actions.pop_back();
  EXPECT_EQ(logic::first_action_without_condition_flag(actions), nullptr);
}

}  // namespace execution_targets_test
