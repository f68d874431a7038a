// What a hit sets off on its victim: conditions that break, a hug let go, and the victim's
// counter-attack.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/act/orders.h"
#include "battle/logic/damage/after_hit.h"
#include "battle/logic/damage/attack.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;
using velkor::data::rule_stream_t;

// Begin files these five ids both as kind-99 passives and as btCondition records, so
// find_conditioninf can resolve each of them. A test that uses a further condition id has to
// register it there first.
constexpr std::int32_t kSleep = 0x24000030;
constexpr std::int32_t kKept = 0x24000031;
constexpr std::int32_t kGuard = 0x24000002;
constexpr std::int32_t kEndsOnHit = 0x24000019;
constexpr std::int32_t kHug = 0x24000007;
// These are owner ids: a unit takes over the passive entries filed under one of them through
// AddPassivesOf. kCounter + 1 is the same number as kHugBreaker (0x21000a32), and one test numbers
// its entries upward from kCounter, so the two must not share a passive table.
constexpr std::int32_t kHugBreaker = 0x21000a32;
constexpr std::int32_t kBreaker = 0x21000a30;
constexpr std::int32_t kCounter = 0x21000a31;
constexpr std::int32_t kCounterSkill = 0x10000300;
constexpr std::int32_t kRace = 0x28000007;

// A counter entry: skill, race filter, message, damage line, kill credit, on zero damage.
velkor::info::passiveinf_t CounterEntry(std::int32_t race, std::int32_t message, std::uint8_t line,
                                        std::uint8_t credit, std::uint8_t on_zero) {
  // The base entry is of kind 46 and names the counter skill. The remaining fields are written by
  // byte offset, 20 to 30, so these offsets must follow any change in the layout of passiveinf_t.
  auto passive = game_tables::Passive(kCounter, 46, kCounterSkill);
  auto* bytes = reinterpret_cast<std::uint8_t*>(&passive);
  std::memcpy(bytes + 20, &race, 4);
  std::memcpy(bytes + 24, &message, 4);
  bytes[28] = line;
  bytes[29] = credit;
  bytes[30] = on_zero;
  return passive;
}

// Begin has to run before Victim or action_ is used: it writes the tables, starts the battle,
// places the user and builds the action. The action is given the address of record_, so a test can
// change a flag byte there later and the same action acts on it.
class HitReactionsTest : public rules_test::UseTest {
 protected:
  HitReactionsTest() : UseTest(0x10000070) {}
  void Begin(const std::vector<velkor::info::passiveinf_t>& extra) {
    std::vector<velkor::info::passiveinf_t> passives = extra;
    for (std::int32_t id : {kSleep, kKept, kGuard, kEndsOnHit, kHug})
      passives.push_back(game_tables::Passive(id, 99));
    Write<velkor::info::passiveinf_t>("btPassive", passives);
    Write<velkor::info::conditioninf_t>("btCondition",
                                        {rules_test::Condition(kGuard), rules_test::Condition(kHug),
                                         rules_test::Condition(kEndsOnHit), rules_test::Condition(kSleep),
                                         rules_test::Condition(kKept)});
    // The counter skill: a fixed strike of 7 that ignores defence.
    auto strike = Effect(kCounterSkill | 0x800000, 2);
    reinterpret_cast<std::uint8_t*>(&strike)[32] = 0x91;
    // Both counter tests rest on this 7: a user with 30 HP ends at 23, and one with 5 HP falls,
    // whatever amount the victim itself took.
    strike.factors[1] = 7.0f;
    strike.factors[2] = 1.0f;
    std::int32_t none = -1;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&strike) + 68, &none, 4);
    Write<velkor::info::skillinf_t>("btSkill", {Effect(kCounterSkill, 1), strike});
    Start();
    // A fixed seed gives every run the same rolls and lets a test compare stream words before and
    // after a call.
    SeedStreams(0x5151u);
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    record_ = Effect(0x10000100, 2);
    reinterpret_cast<std::uint8_t*>(&record_)[32] = 0x01;
    action_ =
        std::make_unique<logic::attack_t>(&act_, user_entry_.get(), &touched_, &context_, &record_, nullptr);
  }
  std::unique_ptr<logic::target_entry_t> Victim(std::int32_t owner,
                                                const std::vector<std::int32_t>& conditions) {
    // The unit takes every entry filed under owner, so entries that should be tested apart need
    // different owners. The condition lookup below is dereferenced at once, which means the ids
    // must already be in the table. The controller is attached because the counter test reads its
    // hit_flags.
    auto unit = Place({2, 2});
    unit->AddPassivesOf(owner);
    for (std::int32_t id : conditions) unit->add_condition(*velkor::info::find_conditioninf(id), 5.0);
    unit->ai = std::make_shared<logic::ai_t>();
    return std::make_unique<logic::target_entry_t>(unit);
  }

  rules_test::RuleHooksGuard guard_;
  // Declared before action_, which is given a pointer to it; members are destroyed in reverse
  // order, so the action goes first.
  velkor::info::skillinf_t record_;
  std::unique_ptr<logic::attack_t> action_;
};

TEST_F(HitReactionsTest, ConditionsBreakByTheirPassiveAndTheGuardOnlyWhenTheAttackAllows) {
  // All three kind-55 entries share one owner, so one victim carries them together. Each names a
  // condition and the chance that a hit ends it: 1.0 for sleep and the guard, 0.0 for kKept.
  Begin({game_tables::Passive(kBreaker, 55, kSleep, 1.0f), game_tables::Passive(kBreaker, 55, kGuard, 1.0f),
         game_tables::Passive(kBreaker, 55, kKept, 0.0f)});
  int presented = 0;
  // The lambda captures presented by reference, so it must not be called after this test has
  // returned.
  logic::rule_hooks().compose_change_log = [&](act::action_t&, const unit::unit_t&,
                                               const std::vector<std::int32_t>&,
                                               const std::vector<std::int32_t>&, std::int32_t) { ++presented; };
  struct Case {
    const char* what;
    std::uint8_t flags_c;
    std::vector<std::int32_t> held;
    std::vector<std::int32_t> left;
  };
  // In the first row kSleep and kGuard break on their chance of 1.0 and kEndsOnHit by its own
  // rule, which leaves kKept. The second row has the same sure chance for the guard, but bit 4 of
  // flags C overrides it.
  const std::vector<Case> cases = {
      {"sure chances break, chance 0 keeps", 0x00, {kSleep, kKept, kGuard, kEndsOnHit}, {kKept}},
      {"flags C bit 4 keeps the guard", 0x10, {kSleep, kGuard}, {kGuard}},
      {"0x24000019 ends without a passive", 0x10, {kEndsOnHit}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presented = 0;
    auto victim = Victim(kBreaker, c.held);
    // Flags C is the third byte of the parameters; the bytes not listed are zero.
    std::uint8_t parameters[8] = {0x01, 0x00, c.flags_c};
    EXPECT_TRUE(logic::break_conditions_on_damage(&act_, *victim->unit, *victim, parameters));
    EXPECT_EQ(victim->unit->get_condition_ids(), c.left);
    // One hit counts as one change and is presented once, even in the first row, where three
    // conditions end together.
    EXPECT_EQ(victim->changed, 1);
    EXPECT_EQ(presented, 1);
  }
  auto untouched = Victim(kBreaker, {kKept});
  // The stream's state word moves with a draw, so an equal word afterwards shows that the zero
  // chance was settled without a roll.
  const std::uint32_t before = StreamWord(rule_stream_t::condition_break);
  std::uint8_t parameters[8] = {0x01};
  EXPECT_FALSE(logic::break_conditions_on_damage(&act_, *untouched->unit, *untouched, parameters));
  EXPECT_EQ(untouched->changed, 0);
  EXPECT_EQ(StreamWord(rule_stream_t::condition_break), before) << "a chance of 0 draws nothing";
}

TEST_F(HitReactionsTest, TheHugPartnersPassive73LetsGoByTheVictimsCategory) {
  // Chance 0 against a player-side victim (category 0), sure against an enemy (category 1).
  Begin({game_tables::Passive(kHugBreaker, 73, 0, 0.0f, 1.0f)});
  std::vector<std::int32_t> presented;
  // Recording serials rather than a count lets the test check whose change was presented and in
  // which order.
  logic::rule_hooks().compose_change_log = [&](act::action_t&, const unit::unit_t& unit,
                                               const std::vector<std::int32_t>& before,
                                               const std::vector<std::int32_t>& after, std::int32_t) {
    EXPECT_NE(before, after);
    presented.push_back(unit.serial);
  };
  struct Case {
    const char* what;
    std::int32_t victim_type;
    bool victim_holds;
    std::vector<std::int32_t> victim_conditions;
    bool broken;
  };
  // The passive sits on the partner in all four rows, while the chance is picked by the victim's
  // category. The second row swaps holder and held to show that the direction of the hug makes no
  // difference.
  const std::vector<Case> cases = {
      {"a held enemy", 0x0100, false, {}, true},
      {"an enemy holding the partner", 0x0100, true, {}, true},
      {"the victim's own break comes first and alone decides the answer", 0x0100, false, {kEndsOnHit}, true},
      {"a player-side victim rolls the category-0 chance", 0x0001, false, {}, false},
  };
  const auto& hug = *velkor::info::find_conditioninf(kHug);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presented.clear();
    auto victim = Place({2, 2}, c.victim_type);
    for (std::int32_t id : c.victim_conditions)
      victim->add_condition(*velkor::info::find_conditioninf(id), 5.0);
    auto partner = Place({3, 2});
    partner->AddPassivesOf(kHugBreaker);
    // The partner carries the hug condition even when the victim is the holder, so the release can
    // be read from the partner alone in each row.
    partner->add_condition(hug, 5.0);
    if (c.victim_holds)
      unit::begin_hug(*victim, *partner);
    else
      unit::begin_hug(*partner, *victim);
    logic::target_entry_t entry(victim);
    const std::uint32_t stream = StreamWord(rule_stream_t::condition_break);
    std::uint8_t parameters[8] = {0x01};
    // The return value speaks for the victim's own conditions alone. In the first row the partner
    // lets go and the call still returns false; in the third the victim loses kEndsOnHit and it
    // returns true.
    const bool own_break = !c.victim_conditions.empty();
    EXPECT_EQ(logic::break_conditions_on_damage(&act_, *victim, entry, parameters), own_break);
    EXPECT_EQ(partner->has_condition(kHug), !c.broken);
    std::vector<std::int32_t> expected;
    if (own_break) expected.push_back(victim->serial);
    if (c.broken) expected.push_back(partner->serial);
    EXPECT_EQ(presented, expected) << "the victim's change, then the partner's";
    EXPECT_EQ(entry.changed, own_break ? 1 : 0) << "the partner's release leaves the entry";
    if (!c.broken) {
      EXPECT_EQ(StreamWord(rule_stream_t::condition_break), stream) << "a chance of 0 draws nothing";
    }
  }
}

TEST_F(HitReactionsTest, TheVictimStrikesBackWithItsCounterSkill) {
  // No race filter, message 0x10, damage line and kill credit on, and no counter on zero damage.
  Begin({CounterEntry(0, 0x10, 1, 1, 0)});
  auto victim = Victim(kCounter, {});
  user_->raw_hp = 30.0;
  // The 12.0 is the damage the victim took. It only has to be above zero here, as the counter's
  // own damage comes from its skill: 30 - 7 = 23.
  logic::counter_attack(*action_, *victim, *user_entry_, 12.0);
  EXPECT_EQ(user_->get_raw_hp(), 23.0);
  EXPECT_TRUE(act_.user.hp.set);
  EXPECT_EQ(act_.user.hp.change, -7.0);
  EXPECT_FALSE(act_.user.dead);
  ASSERT_EQ(act_.log_suborders.size(), 3u) << "the message twice, then the damage line";
  for (int i = 0; i < 2; ++i) {
    auto* line = dynamic_cast<act::show_log_t<4>*>(act_.log_suborders[static_cast<std::size_t>(i)].get());
    ASSERT_NE(line, nullptr);
    // The fatal assertion matters, since cancel is dereferenced on the next line.
    ASSERT_TRUE(line->cancel);
    EXPECT_TRUE(*line->cancel);
  }
  EXPECT_NE(victim->unit->ai->hit_flags & 0x0001, 0) << "the player's side flags";
  // The user survived with 23 HP, so no killer may be noted although the entry grants kill credit.
  EXPECT_TRUE(user_entry_->killer.expired());

  // 5 HP is less than the strike of 7, so this second counter kills. The same action and user
  // entry are used again, which shows that one counter does not block the next.
  user_->raw_hp = 5.0;
  logic::counter_attack(*action_, *victim, *user_entry_, 12.0);
  EXPECT_TRUE(act_.user.dead);
  EXPECT_EQ(user_entry_->killer.lock(), victim->unit) << "kill credit";
}

TEST_F(HitReactionsTest, NoCounterWhenItsConditionsFail) {
  struct Case {
    const char* what;
    velkor::info::passiveinf_t entry;
    double amount;
    std::uint8_t flags_b;
  };
  const std::vector<Case> cases = {
      {"another race only", CounterEntry(kRace, 0, 0, 0, 0), 12.0, 0x00},
      {"no damage without the zero-damage byte", CounterEntry(0, 0, 0, 0, 0), 0.0, 0x00},
      {"the record forbids counters", CounterEntry(0, 0, 0, 0, 0), 12.0, 0x02},
  };
  std::vector<velkor::info::passiveinf_t> entries;
  // Each case gets its own owner id, kCounter + i, so a victim carries exactly the entry of its
  // case.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto entry = cases[i].entry;
    entry.owner_id = kCounter + static_cast<std::int32_t>(i);
    entries.push_back(entry);
  }
  // This entry differs from the second case only in its last byte. It serves as the control: the
  // same hit of 0 that set off nothing there must be answered here.
  auto zero = CounterEntry(0, 0, 0, 0, 1);
  zero.owner_id = kCounter + 3;
  entries.push_back(zero);
  Begin(entries);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    auto victim = Victim(kCounter + static_cast<std::int32_t>(i), {});
    // Byte 33 of the record is changed in place and read through the pointer that action_ holds;
    // the action is not rebuilt between cases.
    reinterpret_cast<std::uint8_t*>(&record_)[33] = cases[i].flags_b;
    user_->raw_hp = 30.0;
    logic::counter_attack(*action_, *victim, *user_entry_, cases[i].amount);
    EXPECT_EQ(user_->get_raw_hp(), 30.0);
    EXPECT_TRUE(act_.log_suborders.empty());
  }
  // The last case left 0x02 in this byte, which would suppress the control's counter as well.
  reinterpret_cast<std::uint8_t*>(&record_)[33] = 0;
  // The user still has the 30 HP set in the last round, so one strike of 7 leaves 23.
  auto victim = Victim(kCounter + 3, {});
  logic::counter_attack(*action_, *victim, *user_entry_, 0.0);
  EXPECT_EQ(user_->get_raw_hp(), 23.0) << "the zero-damage byte counters a hit of 0";
}

}  // namespace
