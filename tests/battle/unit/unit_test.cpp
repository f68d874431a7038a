/*
 * Exercises the unit object: HP and danger limits, status bonuses, conditions and their countdown,
 * passive queries, hug and target links, position overrides and the controller. Passive records
 * drive much of this: a test writes them under an owner id, AddPassivesOf or add_condition brings
 * them in by that id, and the status, acting and condition calls then reflect them. Links to other
 * units and to overrides are weak, so several tests drop a shared pointer and look at what
 * remains.
 */
#include "battle/unit/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/battle/test_unit.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/log.h"

namespace {

using battle_test::MakeUnit;
using battle_test::TestUnit;
using battle_test::UnitInfo;
using velkor::battle::unit::unit_t;
using velkor::info::conditioninf_t;

constexpr std::int32_t kStop = 0x24000005;
constexpr std::int32_t kCounted = 0x24000015;

conditioninf_t Condition(std::int32_t id, std::uint8_t flags_51 = 0) {
  auto record = game_tables::Zeroed<conditioninf_t>();
  record.id = id;
  record.flags_51 = flags_51;
  return record;
}

class UnitTest : public game_tables::GameTablesTest {
 protected:
  // The append cache is reset through a static call, so it belongs to no single unit and would
  // outlast a test. Clearing it on both sides keeps records of one test's tables from reaching
  // another.
  void SetUp() override {
    GameTablesTest::SetUp();
    unit_t::reset_append_cache();
  }
  void TearDown() override {
    unit_t::reset_append_cache();
    GameTablesTest::TearDown();
  }
  // Records sit behind unique_ptr so that those of earlier units keep their address when a test
  // makes several units and the vector grows.
  std::shared_ptr<TestUnit> Unit(float max_hp = 50.0f) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(0x21000001, 1, max_hp)));
    return MakeUnit(nullptr, *infos_.back(), {3, 4}, counter_);
  }

  std::int32_t counter_ = 1;
  std::vector<std::unique_ptr<velkor::info::unitinf_t>> infos_;
};

TEST(UnitSerialTest, SerialsKeepTheLowBitsUnderTheUnitTagAndTheCounterAdvances) {
  std::int32_t counter = 0x01000005;
  // The serial uses the counter's value before the increment and keeps its low 24 bits: 0x01000005
  // gives 5, and 0x20000000 is added. The counter itself keeps its high bits.
  EXPECT_EQ(velkor::battle::unit::take_serial(counter), 0x20000005);
  EXPECT_EQ(counter, 0x01000006);
  counter = -1;
  EXPECT_EQ(velkor::battle::unit::take_serial(counter), 0x20FFFFFF);
  EXPECT_EQ(counter, 0);
}

TEST_F(UnitTest, AreaSizeAndPositionComeFromTheRecordAndTheCell) {
  const auto info = UnitInfo(7, 2);
  std::int32_t counter = 1;
  auto unit = MakeUnit(nullptr, info, {3, 4}, counter);
  EXPECT_EQ(unit->size, 2);
  EXPECT_EQ(unit->area, (velkor::battle::grid_rect_t{3, 4, 5, 6}));
  EXPECT_EQ(unit->serial, 0x20000001);
  // The rectangle's far edges are exclusive, so a size-2 unit at {3, 4} covers cells 3 and 4 by 4
  // and 5. The centre is the mean of the cell indices, (3 + 4) / 2 = 3.5, not the middle of the
  // edges, 4.
  const velkor::battle::float_point_t centre = velkor::battle::unit::area_center(*unit);
  EXPECT_EQ(centre.x, 3.5f);
  EXPECT_EQ(centre.z, 4.5f);
  EXPECT_EQ(std::string(unit->get_label().c_str()), "R(7)") << "no battle text: the label falls back";
}

TEST_F(UnitTest, HpBelowOneIsZeroAndInDanger) {
  auto unit = Unit();
  unit->raw_hp = 0.5;
  EXPECT_EQ(unit->get_hp(), 0.0);
  EXPECT_TRUE(unit->is_in_danger());
  // Kind 22 asks for HP, and 0.5 counts as none. Kind 16 is not barred by missing HP, so a caller
  // cannot take can_act alone as a sign that the unit is alive.
  EXPECT_FALSE(unit->can_act(22));
  EXPECT_TRUE(unit->can_act(16));
  EXPECT_EQ(unit->cap_by_hp(10.0), 0.0);
}

TEST_F(UnitTest, DangerStartsAtTheConfiguredShareOfMaximumHp) {
  auto unit = Unit(50.0f);
  EXPECT_EQ(unit->get_max_hp(), 50.0);
  unit->raw_hp = 10.0;
  // 10 / 50 = 0.2 is in danger and 11 / 50 = 0.22 is not, so the limit in force lies between the
  // two.
  EXPECT_TRUE(unit->is_in_danger());
  unit->raw_hp = 11.0;
  EXPECT_FALSE(unit->is_in_danger());
  unit->raw_hp = 80.0;
  EXPECT_EQ(unit->get_hp(), 50.0) << "shown HP is cut to the maximum";
}

TEST_F(UnitTest, StatusBonusesComeFromKindOnePassivesAndNeverDropMaximumHpBelowOne) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000001, 1, 0, 10.0f, 0.5f),
                                                  game_tables::Passive(0x21000002, 1, 0, -1000.0f, 0.0f)});
  auto unit = Unit(50.0f);
  unit->AddPassivesOf(0x21000001);
  // The share applies to the base alone and the flat amount comes on top: 50 + 25 + 10 = 85, not
  // (50 + 10) * 1.5 = 90.
  EXPECT_EQ(unit->get_status()[0], 50.0 + 50.0 * 0.5 + 10.0);
  auto weak = Unit(50.0f);
  weak->AddPassivesOf(0x21000002);
  // 50 - 1000 would be -950; the floor of 1 keeps later divisions by maximum HP meaningful.
  EXPECT_EQ(weak->get_status()[0], 1.0);
  // The base status is cached by level and type, and follows a level change.
  unit->level = 2;
  // compute_status gives the base without the passives, so the 35 they added to get_status is
  // absent here.
  EXPECT_EQ(unit->compute_status()[0], 50.0);
}

// Read at every hit and every upkeep: once the unit's tables are made, a read allocates nothing.
TEST_F(UnitTest, AWarmReadOfStatusAndDangerAllocatesNothing) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000001, 1, 0, 10.0f, 0.5f),
                                                  game_tables::Passive(0x21000001, 1, 1, 2.0f, 0.0f)});
  WriteConfig({{26, 0.3}});  // a double, not a float: held boxed
  auto unit = Unit(50.0f);
  unit->AddPassivesOf(0x21000001);
  unit->raw_hp = 30.0;
  // These first reads build the tables that later reads reuse, so they have to come before the
  // allocation counter starts.
  const auto first = unit->get_status();
  const bool first_danger = unit->is_in_danger();
  const test_support::AllocationCount count;
  EXPECT_EQ(unit->get_status(), first);
  EXPECT_EQ(unit->is_in_danger(), first_danger);
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(first[0], 50.0 + 50.0 * 0.5 + 10.0);
  EXPECT_FALSE(first_danger) << "30 of 85 is above 0.3 of it";
  // 0.3 of 85 is 25.5, so 25 is in danger. A share of 0.2 would put the limit at 17 and leave the
  // unit out of danger.
  unit->raw_hp = 25.0;
  EXPECT_TRUE(unit->is_in_danger()) << "the configured share, not the default";
}

TEST_F(UnitTest, TheStopConditionKeepsTheUnitFromActing) {
  // A condition takes hold through passive records stored under its own id; without this row
  // add_condition would change nothing.
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kStop, 5)});
  auto unit = Unit();
  const conditioninf_t stop = Condition(kStop);
  EXPECT_TRUE(unit->can_act(16));
  const auto change = unit->add_condition(stop, 2.0);
  EXPECT_TRUE(change.changed);
  EXPECT_TRUE(change.ids_before.empty());
  EXPECT_TRUE(unit->has_condition(kStop));
  EXPECT_FALSE(unit->can_act(16));
  EXPECT_FALSE(unit->can_act(3));
  EXPECT_TRUE(unit->can_act(22)) << "kind 22 only asks for HP";
  EXPECT_TRUE(unit->has_passive(5));
}

TEST_F(UnitTest, OnlyTheStrongestEntryOfAConditionSurvivesPerKind) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x24000030, 7), game_tables::Passive(0x24000030, 8)});
  auto unit = Unit();
  const conditioninf_t condition = Condition(0x24000030);
  unit->add_condition(condition, 2.0);
  const auto second = unit->add_condition(condition, 5.0);
  // The id appears once although the condition holds two entries, one for passive kind 7 and one
  // for kind 8.
  EXPECT_EQ(second.ids_before, (std::vector<std::int32_t>{0x24000030}));
  ASSERT_EQ(unit->conditions.size(), 2u);
  for (const auto& [kind, entry] : unit->conditions) EXPECT_EQ(entry.remaining, 5.0);
  unit->add_condition(condition, 1.0);
  for (const auto& [kind, entry] : unit->conditions) EXPECT_EQ(entry.remaining, 5.0) << "a weaker one is dropped";
  EXPECT_FALSE(unit->add_condition(Condition(0x24000099), 1.0).changed) << "no passive records: nothing";
}

TEST_F(UnitTest, CountedConditionsRunDownOneTurnAtATime) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kCounted, 9)});
  auto unit = Unit();
  unit->add_condition(Condition(kCounted), 1.0);
  // Going from 1 to 0 is not reported, because changed tells whether a condition was gained or
  // lost, not whether its remaining amount moved. The next countdown finds 0 and removes it.
  EXPECT_FALSE(unit->count_down_condition_15().changed);
  EXPECT_TRUE(unit->has_condition(kCounted)) << "strength 0 is kept";
  const auto change = unit->count_down_condition_15();
  EXPECT_TRUE(change.changed);
  EXPECT_EQ(change.ids_before, (std::vector<std::int32_t>{kCounted}));
  EXPECT_FALSE(unit->has_condition(kCounted));
}

TEST_F(UnitTest, RemovalsReportTheIdsHeldBefore) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x24000031, 7, 0, 0, 0, 0x01),
                                                  game_tables::Passive(0x24000032, 8)});
  auto unit = Unit();
  unit->add_condition(Condition(0x24000031), 3.0);
  unit->add_condition(Condition(0x24000032), 3.0);
  EXPECT_FALSE(unit->remove_condition(0x24000040).changed);
  // Only 0x24000031 has a passive record flagged 0x01, so it alone goes, although both conditions
  // have 3.0 remaining. The returned ids are those held before the removal and so still include
  // it.
  const auto expired = unit->erase_expiring_conditions();
  EXPECT_EQ(expired.ids_before, (std::vector<std::int32_t>{0x24000031, 0x24000032}));
  EXPECT_EQ(unit->get_condition_ids(), (std::vector<std::int32_t>{0x24000032}));
  auto other = Unit();
  other->assign_conditions(*unit);
  EXPECT_EQ(other->get_condition_ids(), (std::vector<std::int32_t>{0x24000032}));
  EXPECT_TRUE(unit->clear_conditions().changed);
  EXPECT_FALSE(unit->clear_conditions().changed);
}

TEST_F(UnitTest, CopiedConditionsFollowTheConditionFlags) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x24000033, 7), game_tables::Passive(0x24000034, 8)});
  auto source = Unit();
  const conditioninf_t with20 = Condition(0x24000033, 0x20);
  const conditioninf_t with40 = Condition(0x24000034, 0x40);
  source->add_condition(with20, 4.0);
  source->add_condition(with40, 6.0);
  auto target = Unit();
  // The first switch lets the condition flagged 0x20 through and leaves the one flagged 0x40
  // behind. With both switches off, as below, nothing is copied.
  EXPECT_TRUE(target->copy_conditions(*source, true, false).changed);
  EXPECT_EQ(target->get_condition_ids(), (std::vector<std::int32_t>{0x24000033}));
  EXPECT_FALSE(Unit()->copy_conditions(*source, false, false).changed);
}

TEST_F(UnitTest, PassiveQueriesGiveTheirNeutralResultsWithoutRecords) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000003, 119, 0, -2.0f, -3.0f),
                                                  game_tables::Passive(0x21000003, 32, 4),
                                                  game_tables::Passive(0x21000003, 27, 0)});
  auto plain = Unit();
  EXPECT_EQ(plain->get_passive119_pair(), (std::pair<float, float>{1.0f, 1.0f}));
  EXPECT_TRUE(plain->get_passive32_ids().empty());
  EXPECT_EQ(plain->test_passive_27(), 0);
  auto holder = Unit();
  holder->AddPassivesOf(0x21000003);
  // The negative amounts -2 and -3 end as 0 and 0: the pair is held at zero instead of turning
  // negative.
  EXPECT_EQ(holder->get_passive119_pair(), (std::pair<float, float>{0.0f, 0.0f}));
  EXPECT_EQ(holder->get_passive32_ids(), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(holder->test_passive_27(), 1) << "a passive-27 value below 1";
  EXPECT_EQ(holder->test_passive_28(), 0);
}

TEST_F(UnitTest, HpScaledRatesRiseWithLevelAndFallWithHp) {
  // Five steps leave four gaps between 1.0 and 2.0, so level 3 gives 1 + 2 / 4 = 1.5. Level 9
  // would reach 1 + 8 / 4 = 3.0 if it were not held.
  const unit_t::rate_record_t rate{5, 1.0f, 2.0f, 0.5f, 1.5f};
  // Level 3 of 5 steps: half-way between lo and hi; at or below the threshold HP ratio: the base.
  EXPECT_EQ(unit_t::hp_scaled_rate(0x21000001, rate, 3, 10.0, 50.0), 1.5);
  // Full HP: the base times hp_hi.
  EXPECT_EQ(unit_t::hp_scaled_rate(0x21000001, rate, 3, 50.0, 50.0), 1.5 * 0.5);
  // Levels past the steps are held at hi.
  EXPECT_EQ(unit_t::hp_scaled_rate(0x21000001, rate, 9, 0.0, 50.0), 2.0);
  // With a single step there are no gaps to divide by, so this case needs its own answer.
  const unit_t::rate_record_t single{1, 1.0f, 3.0f, 1.0f, 1.0f};
  EXPECT_EQ(unit_t::hp_scaled_rate(0x21000001, single, 1, 50.0, 50.0), 3.0) << "one step: hi";
}

TEST_F(UnitTest, WholeUnitsLeaveTheRemainderInTheAccumulator) {
  std::int32_t acc = -25000;
  // Division by 10000 truncates toward zero and the remainder keeps its sign: -25000 is -2 whole
  // units and -5000 left. Rounding down would give -3 and leave +5000.
  EXPECT_EQ(unit_t::take_whole_units(acc), -2);
  EXPECT_EQ(acc, -5000);
  acc = 9999;
  EXPECT_EQ(unit_t::take_whole_units(acc), 0);
  EXPECT_EQ(acc, 9999);
  // The lowest 32-bit value has no positive counterpart, so the split has to work without negating
  // it first.
  acc = static_cast<std::int32_t>(0x80000000u);
  EXPECT_EQ(unit_t::take_whole_units(acc), -214748);
  EXPECT_EQ(acc, -3648);
}

TEST_F(UnitTest, ADivisorBelowOneTakesNothing) {
  WriteConfig({{114, std::int32_t{0}}});
  std::int32_t acc = 50000;
  // Logging is a global switch: it is turned on so that the message about the divisor reaches
  // stderr, then restored for the tests that follow.
  const int saved = loggingEnabled;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(unit_t::take_whole_units(acc), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  loggingEnabled = saved;
  EXPECT_EQ(acc, 50000);
  EXPECT_NE(log.find("divisor 0"), std::string::npos);
}

TEST_F(UnitTest, HugsReplaceOldLinksAndFaceThePartner) {
  auto holder = Unit();
  auto partner = Unit();
  auto third = Unit();
  partner->area = {5, 4, 6, 5};
  third->area = {3, 4, 4, 5};
  auto first = velkor::battle::unit::begin_hug(*holder, *partner);
  EXPECT_EQ(first->dir, 2) << "the partner lies toward larger x";
  EXPECT_EQ(partner->hugged_by.lock(), first);
  auto [second, facing] = velkor::battle::unit::begin_hug_facing(*holder, *third);
  EXPECT_EQ(second->dir, 0) << "coinciding centres";
  EXPECT_EQ(facing, 4);
  // The partner's link is weak and the holder now owns the second hug, so the test's own pointer
  // was the last one keeping the first hug alive.
  first.reset();
  EXPECT_TRUE(partner->hugged_by.expired()) << "the holder dropped the old hug's record";
  EXPECT_EQ(holder->hug, second);

  EXPECT_EQ(velkor::battle::unit::hug_release_cell(*second), (velkor::battle::grid_point_t{3, 4}));
  second->holder_cell = {4, 4};
  second->dir = 8;
  // The answer is the recorded holder_cell, not the holder's area, which still starts at {3, 4}.
  EXPECT_EQ(velkor::battle::unit::hug_release_cell(*second), (velkor::battle::grid_point_t{4, 4}));
  const auto ended = velkor::battle::unit::end_hug(second);
  EXPECT_EQ(ended.holder, holder);
  EXPECT_EQ(ended.partner, third);
  EXPECT_EQ(holder->hug, nullptr);
  EXPECT_TRUE(third->hugged_by.expired());
}

TEST_F(UnitTest, TargetsAndHugLinksLockTheirUnitsWhileTheyLive) {
  velkor::battle::unit::target_t target;
  EXPECT_FALSE(velkor::battle::unit::target_is_set(target));
  EXPECT_EQ(velkor::battle::unit::target_state(target), 0);
  target.id = 5;
  // An id without a living unit gives -1, which sets a lost target apart from 0, no target, and 1,
  // a unit that can be locked.
  EXPECT_EQ(velkor::battle::unit::target_state(target), -1);
  auto unit = Unit();
  target.unit = unit;
  EXPECT_EQ(velkor::battle::unit::target_state(target), 1);
  EXPECT_EQ(velkor::battle::unit::lock_target_unit(target), unit);
  auto partner = Unit();
  // The returned hug is discarded at once, yet both lookups below succeed because the holder keeps
  // the record alive.
  velkor::battle::unit::begin_hug(*unit, *partner);
  EXPECT_EQ(velkor::battle::unit::lock_hug_unit(*unit), partner);
  EXPECT_EQ(velkor::battle::unit::lock_hug_unit(*partner), unit);
  // Neither the target nor the hug owns the unit, so releasing this pointer destroys it.
  unit.reset();
  EXPECT_EQ(velkor::battle::unit::lock_target_unit(target), nullptr);
  EXPECT_TRUE(velkor::battle::unit::target_is_set(target)) << "the id stays";
}

TEST_F(UnitTest, PositionOverridesMoveTheCurrentAreaWhileTheyLive) {
  auto unit = Unit();
  auto override_record = std::make_shared<velkor::battle::unit::position_override_t>();
  override_record->point = {8, 9};
  // The unit stores only a weak reference, so the override lasts as long as the test holds
  // override_record. Its point moves the corner and the unit's size still sets the extent.
  unit->position_overrides.push_back(override_record);
  EXPECT_EQ(velkor::battle::unit::current_area(*unit), (velkor::battle::grid_rect_t{8, 9, 9, 10}));
  override_record.reset();
  EXPECT_EQ(velkor::battle::unit::current_area(*unit), unit->area);
  // Dropping the pointer does not shorten the list by itself; current_area removes the expired
  // entry, so this check has to follow that call.
  EXPECT_TRUE(unit->position_overrides.empty());
}

TEST_F(UnitTest, ControllersAreMadeOnFirstUseByKind) {
  auto npc = Unit();
  EXPECT_NE(dynamic_cast<velkor::battle::logic::ai_t*>(&npc->get_controller()), nullptr);
  // Setting the mark directly on the controller shows that the 0 below comes from
  // get_controller_mark and not from a mark that was never set.
  npc->get_controller().mark = 3;
  EXPECT_EQ(npc->get_controller_mark(), 0) << "cleared without passive 28";
}

}  // namespace
