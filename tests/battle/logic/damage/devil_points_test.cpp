// Devil points: the gain rate by the gauge's threshold, the skills a gain opens, the drain of
// devil-bound units, and the presentation of gains and level changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "battle/act/orders/actors/effect_suborders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/logic/damage/devil_points.h"
#include "battle/logic/context/kept_settings.h"
#include "battle/logic/damage/level_presentation.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/unit/player.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using velkor::info::deviltryinf_t;
using velkor::info::skillinf_t;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kCompanionRace = 0x21000050;
constexpr std::int32_t kLow = 0x10000501;
constexpr std::int32_t kHigh = 0x10000502;
constexpr std::int32_t kLearned = 0x10000503;

// Builds a deviltry row from zeroed memory, writing two fields by byte offset. The ordinal divides
// 10 to give the gain rate, so 5 gives 2 and 15, which is 10 past the first, also has to be read
// against the row before it: 10 / (15 - 5) = 1.
deviltryinf_t Devil(std::int32_t id, std::uint16_t ordinal) {
  auto record = game_tables::Zeroed<deviltryinf_t>();
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  record.id = id;
  const std::uint16_t opens = 1;
  std::memcpy(bytes + 6, &opens, sizeof opens);
  std::memcpy(bytes + 10, &ordinal, sizeof ordinal);
  return record;
}

// The value at byte 6 is the skill's threshold in points. The learned skill gets 0 and has no
// deviltry row, so it plays no part in the thresholds.
skillinf_t DevilSkill(std::int32_t id, std::int16_t value) {
  auto record = game_tables::Zeroed<skillinf_t>();
  record.id = id;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 6, &value, sizeof value);
  return record;
}

// The next representable float upward. The expected gains use it because the computed rate lies
// one step above the plain quotient, and the tests compare floats exactly.
float Above(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }

class DevilPointsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // Thresholds 10 (rate 10 / 5 = 2) and 20 (rate 10 / 10 = 1); the maximum is 20.
    Write<skillinf_t>("btSkill", {DevilSkill(kLow, 10), DevilSkill(kHigh, 20), DevilSkill(kLearned, 0)});
    Write<deviltryinf_t>("btDeviltry", {Devil(kLow, 5), Devil(kHigh, 15)});
    auto mastery = game_tables::Zeroed<velkor::info::masterinf_t>();
    mastery.id = kCompanionRace;
    // The companion race masters this skill at level 5; the level tests below go from 5 to 6 and
    // from 4 to 6 to fall on either side of it.
    mastery.entries[0] = {kLearned, 5, 32767, 1.0f};
    Write<velkor::info::masterinf_t>("btMaster", {mastery});
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    Start();
    player_ = AddPlayer(kPlayerRace, {5, 3}, 30.0);
  }
  // Keeps the order of the suborders, so a comparison checks their sequence as well as their
  // presence.
  static std::vector<std::string> Kinds(const act::suborders_t& suborders) {
    std::vector<std::string> kinds;
    for (const auto& suborder : suborders) kinds.push_back(suborder->kind());
    return kinds;
  }

  rules_test::RuleHooksGuard guard_;
  rules_test::SettlementSettingsGuard settings_;
  std::shared_ptr<unit::player_unit_t> player_;
};

TEST_F(DevilPointsTest, TheGainRateIsThatOfTheSmallestThresholdAboveTheWholePoints) {
  struct Case {
    float stored;
    std::int32_t amount;
    float expected;
  };
  // The rate follows the whole points held before the gain. From 3 the next threshold is 10, so
  // the rate is 2; 10.5 counts as 10, which is not below the first threshold, so 20 applies and
  // the rate is 1. From 19.5, four points would reach 23.5 and stop at 20.
  const std::vector<Case> cases = {
      {3.0f, 2, 3.0f + 2.0f * Above(2.0f)},
      {10.5f, 1, 10.5f + Above(1.0f)},
      {-5.0f, 3, 3.0f * Above(2.0f)},  // a negative store counts as 0
      {19.5f, 4, 20.0f},               // capped at the maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case sets the store afresh, so no case depends on the result of the one before.
    unit::set_player_dp(c.stored);
    const logic::dp_change_t change = logic::compute_dp_gain(*player_, c.amount);
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(unit::get_player_raw_dp(), c.expected);
    // The change reports whole points with the fraction dropped: 10.5 plus a gain of 1 stores
    // about 11.5 and reports 11.
    EXPECT_EQ(change.dp, static_cast<std::int32_t>(c.expected));
  }
}

TEST_F(DevilPointsTest, AGainAcrossTwoThresholdsOpensBothSkillsInTableOrder) {
  // From 5 the rate is 2, so 16 would add 32; the store stops at 20, having passed 10 and reached
  // 20 in a single call.
  unit::set_player_dp(5.0f);
  const logic::dp_change_t change = logic::compute_dp_gain(*player_, 16);
  EXPECT_EQ(change.skills, (std::vector<std::int32_t>{kLow, kHigh}));
  EXPECT_EQ(change.dp, 20);
  // The flag must be down again once the gain returns, even when skills were opened.
  EXPECT_FALSE(player_->devil_scan_busy);

  act::log_t log(0, "");
  logic::emit_dp_gain_to_log(*current_system(), log, 5);
  EXPECT_TRUE(log.suborders.empty()) << "a gain at the maximum shows nothing";
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(unit::get_player_raw_dp(), 20.0f);
}

// Both run at every turn's end: once warm, a gain that opens nothing and the drain check allocate
// nothing.
TEST_F(DevilPointsTest, AWarmGainThatOpensNothingAndTheDrainCheckAllocateNothing) {
  // A first round of both calls lets any one-time allocation happen before counting starts.
  unit::set_player_dp(1.0f);
  logic::compute_dp_gain(*player_, 1);
  logic::compute_dp_drain(*current_system());
  // The warm-up raised the store to about 3, so it is set back to 1 for the counted gain to repeat
  // the same path.
  unit::set_player_dp(1.0f);
  // Built right before the two measured calls and read first afterwards, so that neither setup nor
  // the other checks can add to the count.
  const test_support::AllocationCount count;
  const logic::dp_change_t change = logic::compute_dp_gain(*player_, 1);
  const logic::dp_drain_t drain = logic::compute_dp_drain(*current_system());
  EXPECT_EQ(count.count(), 0);
  // One point at rate 2 takes the store from 1 to just over 3, well short of the threshold at 10,
  // which is why no skill opens.
  EXPECT_EQ(unit::get_player_raw_dp(), 1.0f + Above(2.0f));
  EXPECT_TRUE(change.changed);
  EXPECT_TRUE(change.skills.empty());
  EXPECT_FALSE(drain.changed);
}

TEST_F(DevilPointsTest, AGainIsShownOnTheLogOrAsOrders) {
  auto other = Companion({1, 1}, 1);
  auto fallen = Companion({2, 1}, 2);
  fallen->raw_hp = 0.0;
  // One point at rate 2 lifts 8 to the threshold at 10, so this small gain also opens the low
  // skill and produces its line.
  unit::set_player_dp(8.0f);
  act::log_t log(0, "");
  logic::emit_dp_gain_to_log(*current_system(), log, 1);
  EXPECT_EQ(Kinds(log.suborders), (std::vector<std::string>{"show_dp", "flash_unit_so", "flash_unit_so"}))
      << "the gauge, then a flash on each unit of the companion order, fallen or not";
  EXPECT_EQ(dynamic_cast<act::show_dp_t&>(*log.suborders[0]).dp, 10);
  EXPECT_EQ(log.lines.size(), 1u) << "the opened skill's line";

  // The log call left the store at 10, from where the same gain would open nothing, so it is
  // lowered again before the orders are tried.
  unit::set_player_dp(8.0f);
  act::orders_t orders;
  // Passing a second unit makes the order list both serials with barrier 0; the call below passes
  // none and gets a single subject with barrier 1.
  logic::emit_dp_gain_to_orders(*player_, orders, 1, other.get());
  ASSERT_EQ(orders.size(), 4u) << "change_dp, the skill's log, two flashes";
  auto& change = dynamic_cast<act::change_dp_t&>(*orders[0]);
  EXPECT_EQ(change.units, (std::vector<std::int32_t>{player_->serial, other->serial}));
  EXPECT_EQ(change.barrier, 0);
  EXPECT_EQ(orders[1]->kind(), "log");
  EXPECT_EQ(orders[2]->kind(), "flash_unit");

  // Emptied so that index 0 is the order made next and not the earlier change.
  orders.clear();
  logic::make_change_dp_order(*player_, orders, -3, nullptr);
  auto& single = dynamic_cast<act::change_dp_t&>(*orders[0]);
  EXPECT_EQ(single.subject, player_->serial);
  EXPECT_EQ(single.barrier, 1);
  EXPECT_EQ(single.dp, 0) << "never below 0";
}

TEST_F(DevilPointsTest, DevilBoundUnitsDrainThePointsAndLeaveTheirFormBelowOne) {
  unit::set_player_dp(1.5f);
  EXPECT_FALSE(logic::compute_dp_drain(*current_system()).changed) << "nobody is devil-bound";
  EXPECT_EQ(unit::get_player_raw_dp(), 1.5f);

  auto bound = Place({1, 1});
  // Set directly on the unit, so the drain is tested without running a skill that would bind it.
  bound->devil_bound = 1;
  // One bound unit costs one point: 1.5 falls to 0.5. As that is below 1, the result also names
  // the unit that has to leave its form.
  logic::dp_drain_t drain = logic::compute_dp_drain(*current_system());
  EXPECT_TRUE(drain.changed);
  EXPECT_EQ(unit::get_player_raw_dp(), 0.5f);
  ASSERT_EQ(drain.units.size(), 1u);
  EXPECT_EQ(drain.units[0], bound);

  // The binding flag stays at 1 here; just the HP is changed before the check is repeated.
  bound->raw_hp = 0.0;
  EXPECT_FALSE(logic::compute_dp_drain(*current_system()).changed) << "a fallen unit does not drain";
}

// The braced changes hold a kind, the level before and the level after: kind 1 is a rise, -1 a
// fall and 0 no change.
TEST_F(DevilPointsTest, LevelChangesShowTheirLinesAndTheSkillsCompanionsLearned) {
  auto companion = Place({1, 1}, 0x0002, 1, kCompanionRace);
  companion->level = 6;
  act::log_t log(0, "");
  logic::emit_level_up_to_log(log, *companion, {0, 5, 5}, 5, true);
  EXPECT_TRUE(log.suborders.empty()) << "kind 0 shows nothing";

  // The skill mastered at level 5 was already known at the old level, so going from 5 to 6 gives
  // the level display and a single line.
  logic::emit_level_up_to_log(log, *companion, {1, 5, 6}, 5, true);
  EXPECT_EQ(Kinds(log.suborders), (std::vector<std::string>{"show_levelup", "show_log_8"}))
      << "no new skill: no effect 345";
  EXPECT_EQ(dynamic_cast<act::show_levelup_t&>(*log.suborders[0]).gain, 1);

  log.suborders.clear();
  // Starting from 4, the rise passes level 5, so the newly learned skill adds a second line and
  // the effect that follows it.
  logic::emit_level_up_to_log(log, *companion, {1, 4, 6}, 4, false);
  ASSERT_EQ(Kinds(log.suborders),
            (std::vector<std::string>{"show_levelup", "show_log_8", "show_log_8", "singly_so"}));
  auto& effect = dynamic_cast<act::singly_so&>(*log.suborders[3]);
  EXPECT_EQ(effect.effect, 345);
  EXPECT_EQ(effect.delay, 0.1);
  EXPECT_TRUE(effect.flag);

  act::orders_t orders;
  // A fall teaches nothing, so beside the level change there is one line and no effect.
  logic::emit_level_up_to_orders(orders, *companion, *companion, {-1, 6, 5}, nullptr, 6, true);
  ASSERT_EQ(orders.size(), 2u) << "the level change and the fall's line";
  EXPECT_EQ(orders[0]->kind(), "change_lv");
  EXPECT_EQ(logic::compose_level_texts({0, 6, 6}, *companion, 6).lines.size(), 0u);
}

}  // namespace
