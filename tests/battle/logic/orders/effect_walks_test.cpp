// The effect actions' walks over the companion order: presence, the companion made for a skill,
// the lowest accepted rank, the condition queries with their defaults, the absent companions
// moved back, the hug end and the silence actions' condition refresh.
#include "battle/logic/orders/effect_walks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/movement/unit_moves.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using velkor::info::passiveinf_t;

// Builds a small battle and checks which units each walk picks, in what order, and what it hands
// back. SetUp writes the passive and condition tables before it starts the battle; the tests then
// add units, alter their HP, passives or conditions, and call the walk on system_. Companions form
// the order being walked, while the hug test works on one placed unit and replaces a rule hook to
// see the lists it receives.
constexpr std::int32_t kHug = 0x24000007;
constexpr std::int32_t kWarped = 0x24000021;

class EffectWalksTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<passiveinf_t>("btPassive", {game_tables::Passive(kHug, 99), game_tables::Passive(kWarped, 99)});
    Write<velkor::info::conditioninf_t>("btCondition",
                                        {rules_test::Condition(kHug), rules_test::Condition(kWarped)});
    system_ = &Start();
  }
  // Gives the unit a passive of kind 134, which is what makes a companion with enough HP count as
  // present in these tests.
  void Present(battle_test::TestUnit& unit) {
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000779, 134));
    unit.table->append(velkor::data::passive_kind(134),
                       {velkor::data::passive_t{0x21000779, 0, &record}, 1u});
  }

  system_t* system_ = nullptr;
  // The passive tables keep pointers to these records. A deque leaves its elements in place when
  // it grows at the end, so earlier pointers stay valid; a vector could move them.
  std::deque<passiveinf_t> passives_;
};

TEST_F(EffectWalksTest, PresenceNeedsHpAndTheLinkOrPassive134) {
  auto absent = Companion({0, 0}, 1);
  auto present = Companion({1, 0}, 2);
  Present(*present);
  auto fallen = Companion({2, 0}, 3);
  Present(*fallen);
  // Above zero but still too little: a check that only compared HP with zero would let this unit
  // through.
  fallen->raw_hp = 0.5;
  EXPECT_FALSE(logic::is_present_unit(*absent));
  EXPECT_TRUE(logic::is_present_unit(*present));
  EXPECT_FALSE(logic::is_present_unit(*fallen)) << "HP 0.5 is never present";
  EXPECT_TRUE(logic::any_present_unit(*system_));
  EXPECT_EQ(logic::collect_present_units(*system_), (logic::shared_units_t{present}));

  // The present unit is listed twice to show that the walk filters entries without merging
  // duplicates.
  logic::shared_units_t units{absent, present, fallen, present};
  const auto end = logic::remove_absent_companions(units);
  EXPECT_EQ(logic::shared_units_t(units.begin(), end), (logic::shared_units_t{present, present}));

  // No companion was made for this skill, so found stays false, while any is true because one
  // companion is present.
  const logic::companion_for_skill_t other = logic::find_companion_for_skill(*system_, 0x10000900);
  EXPECT_TRUE(other.any);
  EXPECT_FALSE(other.found);
  present->raw_hp = 0.0;
  const logic::companion_for_skill_t none = logic::find_companion_for_skill(*system_, 0x10000900);
  EXPECT_FALSE(none.any);
  EXPECT_FALSE(none.found);
}

TEST_F(EffectWalksTest, TheLowestAcceptedRankIsKeptAndZeroStops) {
  auto late = Companion({0, 0}, 1, true);
  auto third = Companion({1, 0}, 7);
  auto second = Companion({2, 0}, 3);
  std::vector<std::int32_t> asked;
  // The callback answers 1 to accept, 2 to skip and 0 to stop. The walk reaches second (rank 3)
  // and accepts it, passes over third (7) without asking, then asks late (1) and keeps it.
  const logic::ranked_unit_t kept = logic::find_first_by_rank(*system_, [&](unit::unit_t& unit) {
    asked.push_back(unit.serial);
    return 1;
  });
  EXPECT_FALSE(kept.stopped);
  EXPECT_EQ(kept.unit, late) << "the placed entry comes last but has the lowest rank";
  EXPECT_EQ(asked, (std::vector<std::int32_t>{second->serial, late->serial})) << "rank 7 is not below 3";

  // Here second is skipped, so third (7) is still accepted; late (1) ranks below it, is asked and
  // answers 0, which ends the walk with third kept.
  const logic::ranked_unit_t stopped = logic::find_first_by_rank(*system_, [&](unit::unit_t& unit) {
    if (&unit == second.get()) return 2;
    return &unit == late.get() ? 0 : 1;
  });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.unit, third) << "a skipped unit sets no bar; the stop keeps what was accepted";
}

TEST_F(EffectWalksTest, ConditionQueriesAndTheirDefault) {
  auto companion = Companion({0, 0}, 1);
  EXPECT_FALSE(logic::any_unit_with_condition_0x24000028(*system_));
  EXPECT_FALSE(logic::any_unit_with_conditions_0x24000012_0x24000021(*system_, false));
  EXPECT_TRUE(logic::any_unit_with_conditions_0x24000012_0x24000021(*system_, true))
      << "the caller's default";
  companion->add_condition(*velkor::info::find_conditioninf(kWarped), 5.0);
  EXPECT_TRUE(logic::any_unit_with_conditions_0x24000012_0x24000021(*system_, false));
}

TEST_F(EffectWalksTest, WalksVisitEveryUnitOfTheCompanionOrder) {
  auto first = Companion({0, 0}, 1);
  auto fallen = Companion({1, 0}, 2);
  fallen->raw_hp = 0.0;
  // This unit is not a companion, so the lists and counts below leave it out.
  Place({3, 3}, 0x0100);
  EXPECT_EQ(logic::collect_all_units(*system_), (logic::shared_units_t{first, fallen}));
  EXPECT_EQ(logic::collect_unit_pointers(*system_), (std::vector<unit::unit_t*>{first.get(), fallen.get()}));
  std::vector<const velkor::info::unitinf_t*> living;
  logic::visit_living_units_info(*system_,
                                 [&](const velkor::info::unitinf_t* info) { living.push_back(info); });
  EXPECT_EQ(living, (std::vector<const velkor::info::unitinf_t*>{first->info}));
  auto token = std::make_shared<int>(5);
  EXPECT_EQ(logic::find_unit_result(*system_,
                                    [&](unit::unit_t& unit) {
                                      return &unit == fallen.get() ? std::static_pointer_cast<void>(token)
                                                                   : nullptr;
                                    }),
            token);
  act::log_t log(0, "");
  logic::flash_all_units_suborders(*system_, log);
  EXPECT_EQ(log.suborders.size(), 2u);
}

TEST_F(EffectWalksTest, TheHugEndComposesOnlyWhenTheHugConditionGoes) {
  rules_test::RuleHooksGuard guard;
  std::vector<std::vector<std::int32_t>> composed;
  // Each call adds two lists, before and then after, so a size of 2 further down means exactly one
  // call.
  logic::rule_hooks().compose_change_orders = [&](act::orders_t&, const unit::unit_t&,
                                                  const std::vector<std::int32_t>& before,
                                                  const std::vector<std::int32_t>& after) {
    composed.push_back(before);
    composed.push_back(after);
  };
  auto unit = Place({0, 0});
  act::orders_t orders;
  EXPECT_TRUE(logic::end_hug(orders, unit.get()));
  EXPECT_TRUE(composed.empty()) << "no hug condition: nothing composed";
  unit->add_condition(*velkor::info::find_conditioninf(kWarped), 5.0);
  unit->add_condition(*velkor::info::find_conditioninf(kHug), 5.0);
  EXPECT_TRUE(logic::end_hug(orders, unit.get()));
  ASSERT_EQ(composed.size(), 2u);
  // kHug comes first although it was added second, so the expected list must not be written in
  // order of adding.
  EXPECT_EQ(composed[0], (std::vector<std::int32_t>{kHug, kWarped}));
  EXPECT_EQ(composed[1], (std::vector<std::int32_t>{kWarped}));
}

TEST_F(EffectWalksTest, TheSilenceRefreshShowsEveryUnitsMarks) {
  Place({0, 0});
  Place({1, 0});
  act::action_t action;
  logic::refresh_condition_suborders(*system_, action);
  std::size_t shown = 0;
  // Both lists of the action are counted, so the test does not depend on which one the refresh
  // fills. Neither unit has been given a condition, yet each gets its display.
  for (const auto& suborder : action.log_suborders) shown += suborder->kind() == "actor_condition_so" ? 1 : 0;
  for (const auto& suborder : action.extra_suborders)
    shown += suborder->kind() == "actor_condition_so" ? 1 : 0;
  EXPECT_EQ(shown, 2u);
}

}  // namespace
