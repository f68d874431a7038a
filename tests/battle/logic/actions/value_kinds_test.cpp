// The value kinds: which entry each kind reads, the resource writes and the change records.
#include <gtest/gtest.h>

#include "battle/logic/actions/value_kinds.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using rules_test::RulesTest;

TEST_F(RulesTest, ValueKindsReadTheFirstOrTheSecondEntry) {
  Start();
  auto user = Place({0, 0});
  auto target = Place({2, 0});
  user->level = 4;
  target->level = 9;
  logic::target_entry_t a(user);
  logic::target_entry_t b(target);
  a.hp_snapshot = 40.0;
  b.hp_snapshot = 70.0;
  // The eight status values differ from one another, so a result tells both the entry and the
  // slot: 2.0 for kind 2 is the first entry's second slot, and 8.0 for kind 17 is the second
  // entry's fourth.
  a.status = {1.0, 2.0, 3.0, 4.0};
  b.status = {5.0, 6.0, 7.0, 8.0};
  // Set after the entry was built and above its snapshot, so kind 23 has to read the unit and then
  // cap 90 at 70.
  target->raw_hp = 90.0;
  EXPECT_EQ(logic::value_of(a, b, 6), 40.0);
  EXPECT_EQ(logic::value_of(a, b, 19), 70.0) << "kind 19 is kind 6 of the second entry";
  EXPECT_EQ(logic::value_of(a, b, 2), 2.0);
  EXPECT_EQ(logic::value_of(a, b, 17), 8.0);
  EXPECT_EQ(logic::value_of(a, b, 23), 70.0) << "raw HP capped by the recorded maximum";
  target->raw_hp = 0.5;
  EXPECT_EQ(logic::value_of(a, b, 23), 0.0) << "below 1 HP";
  EXPECT_EQ(logic::value_of(a, b, 28), 4.0);
  EXPECT_EQ(logic::value_of(a, b, 9), 0.0) << "no player on the floor";
  EXPECT_EQ(logic::value_of(a, b, 22), 0.0);
  EXPECT_EQ(logic::value_of(a, b, 0), 0.0);
  EXPECT_EQ(logic::value_of(a, b, 29), 0.0);
}

TEST_F(RulesTest, ResourcesOfOtherUnitsThanThePlayerAreRefused) {
  Start();
  auto unit = Place({0, 0});
  logic::target_entry_t entry(unit);
  // The unit was placed without the 0x0001 that marks the player in the next test. Kinds 22, 24
  // and 26 are refused for it, while kind 23 writes its raw HP.
  EXPECT_FALSE(logic::set_value(entry, 24, 5.0));
  EXPECT_FALSE(logic::set_value(entry, 26, 5.0));
  EXPECT_FALSE(logic::set_value(entry, 22, 5.0));
  EXPECT_TRUE(logic::set_value(entry, 23, 12.0));
  EXPECT_EQ(unit->raw_hp, 12.0);

  act::subject_t snapshot;
  logic::change_value(snapshot, entry, 24, 3.0, -2.0, 5.0, true);
  EXPECT_EQ(snapshot.gauges.groups[0].first, act::gauge_change_t::kUnset) << "not the player: no record";
  // The numbers are the new value, the change and the old value: 12 - 11.5 = 0.5. That is below 1
  // HP, so the record is also marked down.
  logic::change_value(snapshot, entry, 23, 0.5, -11.5, 12.0, true);
  EXPECT_TRUE(snapshot.hp.set);
  EXPECT_EQ(snapshot.hp.max_hp, entry.hp_snapshot);
  EXPECT_TRUE(snapshot.down);
  EXPECT_TRUE(snapshot.pending);
}

TEST_F(RulesTest, ThePlayerGaugeRecordKeepsTheFirstValueAndSumsTheDeltas) {
  Start();
  auto player = Place({0, 0}, 0x0001);
  logic::target_entry_t entry(player);
  act::subject_t snapshot;
  // The first call fixes the starting value at 10, and the second replaces the current value with
  // 4 but leaves the start alone. The changes -3.0 and -3.9 add up to -6, where rounding would
  // give -7. Kind 25 writes group 1 and leaves group 0 unset.
  logic::change_value(snapshot, entry, 25, 7.9, -3.0, 10.0, false);
  logic::change_value(snapshot, entry, 25, 4.0, -3.9, 7.0, false);
  const act::gauge_change_t::group_t& tp = snapshot.gauges.groups[1];
  EXPECT_EQ(tp.first, 10);
  EXPECT_EQ(tp.value, 4);
  EXPECT_EQ(tp.sum, -6) << "fractions dropped";
  EXPECT_EQ(snapshot.gauges.groups[0].first, act::gauge_change_t::kUnset);
  EXPECT_EQ(snapshot.gauges.groups[0].sum, 0);
}

}  // namespace
