// Conditions: landing, chance and resistance, the duration rule, reflection, the logged change
// and the condition actions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/context/condition_flags.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace {

using namespace velkor::battle;
using logic::rule_stream_t;
using rules_test::Condition;
using rules_test::Effect;

constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kSleep = 0x24000003;
constexpr std::int32_t kConfusion = 0x24000006;
constexpr std::int32_t kBerserk = 0x24000008;
constexpr std::int32_t kGreedA = 0x24000040;
constexpr std::int32_t kGreedB = 0x24000041;
constexpr std::int32_t kGreedC = 0x24000042;
// Marks a factor as not given. ConditionRecord uses it for the far chance when a test names only a
// near one.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Fills every slot and side with the same bounds, so a duration does not depend on which of them
// is picked. With low equal to high the result is fixed and no random number is used.
velkor::info::conditioninf_t Lasting(std::int32_t id, std::int16_t low, std::int16_t high) {
  auto record = Condition(id);
  for (auto& slot : record.durations)
    for (auto& side : slot) {
      side[0] = low;
      side[1] = high;
    }
  return record;
}

// Restores the rule hooks a test replaces.
struct HooksGuard {
  // The copy is taken on construction, so the guard has to be declared before a hook is replaced.
  // The destructor also runs when an ASSERT leaves the test early, so no lambda with dead captures
  // stays behind.
  logic::rule_hooks_t saved = logic::rule_hooks();
  ~HooksGuard() { logic::rule_hooks() = saved; }
};

// Runs condition actions with the player at (0, 0) as their user. A test writes its tables with
// WriteConditions, then calls Begin, then places targets and makes actions; the random streams are
// seeded, so expected draws can be computed beside the real ones.
class ConditionsTest : public rules_test::UseTest {
 protected:
  ConditionsTest() : UseTest(0x10000060) {}
  // Conditions, each with a passive of kind 99 under its id (what a unit holds), and further
  // passive records.
  void WriteConditions(const std::vector<velkor::info::conditioninf_t>& conditions,
                       std::vector<velkor::info::passiveinf_t> passives = {}) {
    for (const auto& condition : conditions) passives.push_back(game_tables::Passive(condition.id, 99));
    Write<velkor::info::passiveinf_t>("btPassive", passives);
    Write<velkor::info::conditioninf_t>("btCondition", conditions);
  }
  // Call this after the tables are written. The user's entry must exist before Make, which hands
  // its address to each action.
  void Begin() {
    Start();
    SeedStreams(0x12345678u);
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    act_.user.serial = user_->serial;
  }
  // A kind-4 record: condition, durations per side, chance near and far.
  static velkor::info::skillinf_t ConditionRecord(std::int32_t id, std::int32_t duration, float near,
                                                  float far = kNan) {
    auto record = Effect(0x10800060, 4, 0, 0x20, 0x10);
    record.params[0] = id;
    // The three sides share one duration, so the side of the target does not matter to the tests.
    // params[4] is the delta, and factors[2] is the upper limit of a drawn extra duration, here
    // left unset.
    for (int side = 1; side <= 3; ++side) record.params[side] = duration;
    record.params[4] = 0;
    record.factors[0] = near;
    record.factors[1] = far;
    record.factors[2] = kNan;
    record.factors[3] = 0.0f;
    return record;
  }
  template <class Action>
  std::unique_ptr<Action> Make(const velkor::info::skillinf_t& record) {
    // The action is given the address of the record, so the record must be a variable that lives
    // as long as the action.
    return std::make_unique<Action>(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  }
  // Returns -1 for a condition the unit does not hold, which no expected duration here equals.
  static double Remaining(const unit::unit_t& unit, std::int32_t id) {
    for (const auto& [kind, entry] : *unit.get_conditions())
      if (entry.condition_id == id) return entry.remaining;
    return -1.0;
  }

};

TEST_F(ConditionsTest, DurationsComeFromTheRecordTheDeltaTheSideBonusAndTheDoubling) {
  auto bonus = Lasting(kSleep, 2, 4);
  bonus.side_bonus[0] = 3;
  bonus.side_bonus[1] = -1;
  auto plain = Lasting(kPoison, 5, 5);
  auto fixed = Lasting(0x24000002, 5, 5);
  fixed.flags_52 = 0x01;  // no bonus
  WriteConditions({plain, fixed, bonus, Lasting(kBerserk, 0x7fff, 0x7fff)});
  Begin();
  auto ally = Place({1, 0}, 0x0002);
  auto enemy = Place({2, 0}, 0x0100);
  const auto* poison = velkor::info::find_conditioninf(kPoison);

  const std::uint32_t general = StreamWord(rule_stream_t::general);
  EXPECT_EQ(logic::condition_duration(*enemy, *poison, 0, logic::kConditionUnset, 0, nullptr), 5);
  EXPECT_EQ(StreamWord(rule_stream_t::general), general) << "an equal pair draws nothing";

  // A copy of the stream's state. Drawing from it predicts the value without moving the real
  // stream.
  xorshift32_t expected(general);
  // Adapts the generator to the draw function, which calls next(). It must use next31, as the
  // range given to the draw is 0x7fffffff.
  struct Source {
    xorshift32_t& generator;
    std::uint32_t next() { return generator.next31(); }
  } source{expected};
  const std::int32_t drawn = velkor::draw_uniform_int_from(source, 2, 4, 0x7fffffff);
  const auto* sleep = velkor::info::find_conditioninf(kSleep);
  EXPECT_EQ(logic::condition_duration(*enemy, *sleep, 0, logic::kConditionUnset, 0, user_.get()), drawn - 1)
      << "another side: the second bonus";
  // The given duration of 4 replaces the record's 2 to 4, and the bonus for the same side adds 3.
  EXPECT_EQ(logic::condition_duration(*ally, *sleep, 1, 4, 0, ally.get()), 7) << "the same side: the first bonus";

  // The order of limits matters. 5 - 9 would be -4 and is raised to 1, while a duration of 0 stays
  // 0 in spite of its delta. Doubling 0x40000000 would pass the 32-bit range and stops at
  // 0x7fffffff.
  struct Case {
    std::int32_t id;
    std::int32_t duration;
    std::int32_t delta;
    const unit::unit_t* target;
    std::int32_t expected;
  } cases[] = {
      {kPoison, 5, -9, enemy.get(), 1},                    // a delta keeps at least 1
      {kPoison, 5, 4, enemy.get(), 9},
      {kPoison, 0, 4, enemy.get(), 0},                     // only a positive duration changes
      {0x24000002, 5, 4, enemy.get(), 5},                  // no bonus at all
      {kBerserk, logic::kConditionUnset, 0, enemy.get(), 0x7fffffff},  // endless stays endless
      {kBerserk, 0x40000000, 0, enemy.get(), 0x7fffffff},  // the doubling saturates
      {kBerserk, 6, 0, enemy.get(), 12},
      {kBerserk, 6, 0, user_.get(), 6},                    // the player is not doubled
      {kPoison, 0x7fffffff, 3, enemy.get(), 0x7fffffff},   // a delta past the range saturates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logic::condition_duration(*c.target, *velkor::info::find_conditioninf(c.id), 0, c.duration, c.delta,
                                        nullptr),
              c.expected)
        << std::hex << c.id << " " << std::dec << c.duration << " " << c.delta;
  }
}

TEST_F(ConditionsTest, ChancesAndResistances) {
  const std::int32_t kResisted = 0x24000030;
  const std::int32_t kImmune = 0x24000031;
  auto generic = Lasting(0x24000032, 3, 3);
  // This flag makes the condition generic, which brings it under the wildcard resistance
  // 0x80000000. The other two conditions lack it.
  generic.flags_50 = 0x08;
  std::vector<velkor::info::passiveinf_t> passives;
  auto resist = [&](std::int32_t owner, std::int32_t id, float side0) {
    auto record = game_tables::Passive(owner, 3, id, side0);
    passives.push_back(record);
  };
  resist(0x21000500, kResisted, 0.9f);
  resist(0x21000500, kImmune, 1.0f);
  // Summed up, 1 and -5 would give -4 and no protection. The expected immunity shows that the
  // entries are judged one by one for a full 1.
  resist(0x21000500, kImmune, -5.0f);
  resist(0x21000500, static_cast<std::int32_t>(0x80000000u), 1.0f);
  WriteConditions({Lasting(kResisted, 3, 3), Lasting(kImmune, 3, 3), generic}, passives);
  Begin();
  auto target = Place({3, 0});
  target->AddPassivesOf(0x21000500);

  struct Case {
    std::int32_t id;
    float chance;
    bool lands;
    bool draws;
  } cases[] = {
      {kResisted, 100.0f, true, false},  // 100 ignores a resistance below 1
      {kImmune, 100.0f, false, false},   // a single entry of 1 is immunity, whatever the others
      {0x24000032, 100.0f, false, false},  // the wildcard reaches generic conditions
      {kResisted, 0.0f, false, false},
  };
  for (const Case& c : cases) {
    const auto record = ConditionRecord(c.id, 3, c.chance);
    auto action = Make<logic::condition_t>(record);
    logic::target_entry_t entry(target);
    // Compares the stream's state around the call. Chances of 100 and 0 and a full immunity are
    // settled without a draw, so later rolls are not shifted.
    const std::uint32_t before = StreamWord(rule_stream_t::target_side_0);
    EXPECT_EQ(action->is_hit(entry), c.lands) << std::hex << c.id;
    EXPECT_EQ(StreamWord(rule_stream_t::target_side_0) != before, c.draws) << std::hex << c.id;
  }

  // A chance of exactly 1 lands unless resisted: one draw against the resistance 0.9.
  const auto record = ConditionRecord(kResisted, 3, 1.0f);
  auto action = Make<logic::condition_t>(record);
  logic::target_entry_t entry(target);
  // The copy predicts the one roll for the resistance. Equal states afterwards prove that the
  // chance of 1 used no roll of its own.
  xorshift32_t expected(StreamWord(rule_stream_t::target_side_0));
  const bool resisted = 0.9 > expected.canonical_real();
  EXPECT_EQ(action->is_hit(entry), !resisted);
  EXPECT_EQ(StreamWord(rule_stream_t::target_side_0), expected.state());
  const std::uint32_t after = StreamWord(rule_stream_t::target_side_0);
  // Asked again about the same entry, the action answers from memory. A second roll could
  // contradict the first and would move the stream.
  EXPECT_EQ(action->is_hit(entry), !resisted) << "the verdict is kept";
  EXPECT_EQ(StreamWord(rule_stream_t::target_side_0), after);

  target->raw_hp = 0.5;
  logic::target_entry_t down(target);
  // Uses a new action and entry, so that the verdict kept above cannot answer for the unit now
  // below 1 HP.
  auto fresh = Make<logic::condition_t>(record);
  EXPECT_FALSE(fresh->can_land(down, velkor::info::find_conditioninf(kResisted))) << "below 1 HP";
  EXPECT_FALSE(fresh->can_land(down, nullptr));
}

TEST_F(ConditionsTest, ChanceFarAppliesAwayFromTheUser) {
  WriteConditions({Lasting(kPoison, 3, 3)});
  Begin();
  auto near = Place({1, 1});
  auto far = Place({4, 3});
  // 100 near and 0 far make the choice of factor visible without luck. The diagonal neighbour at
  // (1, 1) still counts as near to the user at (0, 0).
  const auto record = ConditionRecord(kPoison, 3, 100.0f, 0.0f);
  auto action = Make<logic::condition_t>(record);
  logic::target_entry_t near_entry(near);
  logic::target_entry_t far_entry(far);
  EXPECT_TRUE(action->is_hit(near_entry));
  EXPECT_FALSE(action->is_hit(far_entry));
}

TEST_F(ConditionsTest, ReflectionIsJudgedOncePerUnit) {
  // Passive 137 reflects with the given chance of one half, and passive 101 reflects without a
  // roll. The results tell them apart: 2 for a won roll, 1 for passive 101, 0 for no reflection.
  WriteConditions({Lasting(kPoison, 3, 3)}, {game_tables::Passive(0x21000600, 137, 0, 0.5f),
                                             game_tables::Passive(0x21000601, 101)});
  auto attack = Effect(skill_.id | 0x800000, 2);
  attack.params[0] = 0x01;
  Write<velkor::info::skillinf_t>("btSkill", {skill_, attack});
  Begin();
  auto chancy = Place({2, 0});
  chancy->AddPassivesOf(0x21000600);
  auto mirror = Place({3, 0});
  mirror->AddPassivesOf(0x21000601);
  const auto record = ConditionRecord(kPoison, 3, 100.0f);
  auto action = Make<logic::condition_t>(record);
  logic::target_entry_t chancy_entry(chancy);
  logic::target_entry_t mirror_entry(mirror);
  logic::target_entry_t self(user_);

  xorshift32_t expected(StreamWord(rule_stream_t::reflection));
  const std::int32_t mode = 0.5 > expected.canonical_real() ? 2 : 0;
  EXPECT_EQ(action->reflection_check(chancy_entry), mode);
  // The repeated call must give the same mode and leave the stream alone; the state check after it
  // allows for one roll in total.
  EXPECT_EQ(action->reflection_check(chancy_entry), mode);
  EXPECT_EQ(StreamWord(rule_stream_t::reflection), expected.state()) << "one roll for the unit";
  EXPECT_EQ(action->reflection_check(mirror_entry), 1);
  EXPECT_EQ(action->reflection_check(self), 0) << "never the user";

  const auto unreflectable = Effect(0x10800060, 4);
  auto plain = Make<logic::condition_t>(unreflectable);
  EXPECT_EQ(plain->reflection_check(mirror_entry), 0);
}

TEST_F(ConditionsTest, InflictingLogsTheChangeAndConfusionTurnsTheUnit) {
  HooksGuard guard;
  std::vector<std::vector<std::int32_t>> logged;
  // Keeps the list after each change, so the test can see what the unit held at the moment of
  // logging.
  logic::rule_hooks().compose_change_log = [&](act::action_t&, const unit::unit_t&,
                                               const std::vector<std::int32_t>&,
                                               const std::vector<std::int32_t>& after, std::int32_t) { logged.push_back(after); };
  auto bad = Lasting(kConfusion, 4, 4);
  bad.flags_51 = 0x02;  // counted as bad
  bad.cancels[0] = kPoison;
  WriteConditions({Lasting(kPoison, 3, 3), bad});
  Begin();
  auto target = Place({2, 0});
  logic::target_entry_t entry(target);
  const auto record = ConditionRecord(kPoison, logic::kConditionUnset, 100.0f);
  auto action = Make<logic::condition_t>(record);
  act::subject_t subject;
  // With the duration unset the record's own 3 turns apply, as the remaining time below shows.
  ASSERT_TRUE(action->inflict(subject, entry, *velkor::info::find_conditioninf(kPoison), logic::kConditionUnset, 0, true));
  EXPECT_TRUE(target->has_condition(kPoison));
  EXPECT_EQ(Remaining(*target, kPoison), 3.0);
  EXPECT_EQ(entry.condition_added, 1);
  EXPECT_EQ(entry.changed, 1);

  target->dir = 3;
  xorshift32_t facing(StreamWord(rule_stream_t::facing));
  struct Source {
    xorshift32_t& generator;
    std::uint32_t next() { return generator.next31(); }
  } source{facing};
  // Seven values serve eight directions. A draw equal to the current direction 3 is replaced by 7,
  // so the unit is sure to turn and each other direction is equally likely.
  std::int32_t dir = velkor::draw_uniform_int_from(source, 0, 6, 0x7fffffff);
  if (dir == 3) dir = 7;
  ASSERT_TRUE(action->inflict(subject, entry, *velkor::info::find_conditioninf(kConfusion), logic::kConditionUnset, 0, true));
  EXPECT_EQ(target->dir, dir);
  EXPECT_EQ(subject.facing, dir);
  EXPECT_FALSE(target->has_condition(kPoison)) << "the cancel list";
  EXPECT_EQ(entry.lowest_bad_condition, kConfusion);
  EXPECT_EQ(entry.bad_condition_count, 1);
  ASSERT_EQ(logged.size(), 2u);
  // Poison is already missing from the second list, so the cancel list has taken effect before the
  // change is logged.
  EXPECT_EQ(logged[1], std::vector<std::int32_t>{kConfusion});
}

TEST_F(ConditionsTest, GreedShufflesItsThreeConditionsOnTheGeneralStream) {
  WriteConditions({Lasting(kGreedA, 5, 5), Lasting(kGreedB, 5, 5), Lasting(kGreedC, 5, 5)},
                  {game_tables::Passive(0x21000700, 78)});
  Begin();
  auto greedy = Place({2, 0});
  greedy->AddPassivesOf(0x21000700);
  auto record = Effect(0x10800061, 47);
  // params[0] is the duration, 6 in place of the records' 5, and the next three are the
  // candidates.
  record.params[0] = 6;
  record.params[1] = kGreedA;
  record.params[2] = kGreedB;
  record.params[3] = kGreedC;
  std::vector<std::int32_t> order{kGreedA, kGreedB, kGreedC};
  {
    // The expected order is worked out before apply runs, from a copy of the stream in the same
    // state. Only the first condition of the shuffled order is checked.
    xorshift32_t expected(StreamWord(rule_stream_t::general));
    struct Source {
      xorshift32_t& generator;
      std::uint32_t next() { return generator.next31(); }
    } source{expected};
    velkor::shuffle_forward(order.begin(), order.end(), source);
  }
  auto action = Make<logic::greed_t>(record);
  logic::target_entry_t entry(greedy);
  act::subject_t subject;
  subject.hit_level = 2;
  EXPECT_TRUE(action->apply(subject, entry));
  EXPECT_TRUE(greedy->has_condition(order[0])) << "the first of the shuffled order";
  EXPECT_EQ(Remaining(*greedy, order[0]), 6.0);
  EXPECT_EQ(entry.changed, 1);

  auto missing = Effect(0x10800061, 47);
  // These ids have no record in the table, so the shuffle has nothing it could add and apply
  // reports false.
  missing.params[1] = 0x24000070;
  missing.params[2] = 0x24000071;
  missing.params[3] = 0x24000072;
  auto none = Make<logic::greed_t>(missing);
  logic::target_entry_t again(greedy);
  EXPECT_FALSE(none->apply(subject, again)) << "no record: nothing added";
}

TEST_F(ConditionsTest, AttackConditionsComeFromTheUsersKind2Passives) {
  auto carried = game_tables::Passive(0x21000800, 2, kPoison, 100.0f);  // chances of 100 for every side
  // The chances for the remaining sides are written by byte offset, as the helper sets only one.
  // With 100 for each of them the target's side does not matter.
  reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(&carried) + 36)[0] = 100.0f;
  reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(&carried) + 40)[0] = 100.0f;
  const std::int32_t delta = 2;
  // The integer at byte 20 is the delta. It makes the record's 3 turns into the 5 expected at the
  // end.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&carried) + 20, &delta, sizeof delta);
  WriteConditions({Lasting(kPoison, 3, 3)}, {carried});
  Begin();
  user_->AddPassivesOf(0x21000800);
  auto target = Place({1, 0}, 0x0100);
  const auto& record = logic::built_in_record(28);
  // Compares addresses: repeated calls return the same object, so an action may keep a pointer to
  // it.
  EXPECT_EQ(&record, &logic::built_in_record(28)) << "made once";
  EXPECT_TRUE(std::isnan(record.factors[0]));
  // The built-in record has no chance and no duration of its own, only the marks for unset values.
  // Chance and condition come from the user's passive.
  EXPECT_EQ(record.params[1], static_cast<std::int32_t>(0x80000000u));
  auto action = Make<logic::inflict_t>(record);
  EXPECT_FALSE(action->wants_state());
  logic::target_entry_t entry(target);
  act::subject_t subject;
  subject.hit_level = 2;
  EXPECT_TRUE(action->apply(subject, entry));
  EXPECT_EQ(Remaining(*target, kPoison), 5.0) << "the entry's delta";
}

TEST_F(ConditionsTest, ListedConditionsTakeTheExtraDurationTheModifierAndCode12) {
  auto repeat = Lasting(kPoison, 3, 3);
  repeat.flags_51 = 0x10;  // first repeat guard
  auto modifier = game_tables::Passive(0x21000810, 111, kPoison);
  const std::int32_t delta = 4;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&modifier) + 20, &delta, sizeof delta);
  WriteConditions({repeat}, {modifier});
  Begin();
  // The target keeps a pointer to this record, so it is stored in the fixture's list and not in a
  // local that could go away first.
  auto& target_info = infos_.emplace_back(battle_test::UnitInfo(0x21000811));
  reinterpret_cast<std::uint8_t*>(&target_info)[70] = 0x20;  // shows presentation codes
  auto target = Place({1, 0});
  target->info = &target_info;
  target->AddPassivesOf(0x21000810);
  auto record = ConditionRecord(kPoison, 10, 100.0f);
  record.factors[2] = 3.0f;
  act_.flags = 0x01;
  auto action = Make<logic::condition_t>(record);
  logic::target_entry_t entry(target);
  act::subject_t subject;
  subject.hit_level = 2;
  xorshift32_t general(StreamWord(rule_stream_t::general));
  struct Source {
    xorshift32_t& generator;
    std::uint32_t next() { return generator.next31(); }
  } source{general};
  // factors[2] = 3 is the upper limit of a draw that includes 0. With the modifier's 4, the 10
  // turns of the record become 14 to 17.
  const std::int32_t extra = velkor::draw_uniform_int_from(source, 0, 3, 0x7fffffff);
  EXPECT_TRUE(action->apply(subject, entry));
  EXPECT_EQ(Remaining(*target, kPoison), 10.0 + extra + delta);
  EXPECT_EQ(subject.codes, (std::vector<std::int32_t>{12, 18})) << "code 12 first, then the condition's code";
}

TEST_F(ConditionsTest, AReflectedConditionLandsOnTheUser) {
  auto mirrored = Lasting(kPoison, 3, 3);
  // The reflection list can turn a condition into another one. Poison goes out and sleep comes
  // back, so the check on the user looks for kSleep.
  mirrored.reflects[0] = kSleep;
  WriteConditions({mirrored, Lasting(kSleep, 4, 4)}, {game_tables::Passive(0x21000601, 101)});
  Begin();
  auto mirror = Place({2, 0});
  mirror->AddPassivesOf(0x21000601);
  const auto record = ConditionRecord(kPoison, logic::kConditionUnset, 100.0f);
  auto action = Make<logic::condition_t>(record);
  logic::target_entry_t entry(mirror);
  act::subject_t subject;
  subject.hit_level = 2;
  // The hit check succeeds even against the mirror. The condition is turned back in apply, which
  // still returns true.
  EXPECT_TRUE(action->is_hit(entry));
  EXPECT_TRUE(action->apply(subject, entry));
  EXPECT_FALSE(mirror->has_condition(kPoison));
  EXPECT_TRUE(user_->has_condition(kSleep)) << "the reflection list's condition on the user";
  EXPECT_TRUE(subject.reflected);
}

TEST_F(ConditionsTest, BadConditionsAndHugsBringTheirFollowUpConditions) {
  HooksGuard guard;
  std::vector<std::int32_t> reactions;
  logic::rule_hooks().compose_reaction_orders = [&](std::int32_t serial, const std::vector<std::int32_t>&,
                                                    const std::vector<std::int32_t>&) { reactions.push_back(serial); };
  auto rage = game_tables::Passive(0x21000820, 114, kBerserk);
  auto cling = game_tables::Passive(0x21000821, 120, kSleep);
  WriteConditions({Lasting(kBerserk, 2, 2), Lasting(kSleep, 3, 3)}, {rage, cling});
  Begin();
  auto target = Place({2, 0}, 0x0100);
  target->AddPassivesOf(0x21000820);
  user_->AddPassivesOf(0x21000821);
  logic::target_entry_t entry(target);
  // The action's subject list needs an entry with the target's serial before the follow-up runs.
  act_.subjects.emplace_back().serial = target->serial;
  logic::targets_t targets{&entry};
  const auto& bad_record = logic::built_in_record(60);
  auto bad = Make<logic::bad_condition_t>(bad_record);
  bad->after_compute(targets, 2);
  // Called with and without a recorded bad condition. The count on the entry is what triggers the
  // passive, not the conditions the unit holds.
  EXPECT_FALSE(target->has_condition(kBerserk)) << "no counted-as-bad condition recorded";
  entry.bad_condition_count = 1;
  entry.lowest_bad_condition = kPoison;
  bad->after_compute(targets, 2);
  EXPECT_TRUE(target->has_condition(kBerserk));
  // The record's 2 turns are doubled to 4 by the duration rule, as the target is not the player.
  EXPECT_EQ(Remaining(*target, kBerserk), 4.0) << "doubled off the player";
  EXPECT_EQ(reactions, std::vector<std::int32_t>{target->serial});

  const auto& hug_record = logic::built_in_record(64);
  auto hug = Make<logic::hug_condition_t>(hug_record);
  hug->after_compute(targets, 2);
  EXPECT_FALSE(user_->has_condition(kSleep)) << "the user holds no hug";
  // A nonzero value on the user's entry stands for a hug held in this action. The passive of the
  // user then gives the condition to the user, not to the target.
  user_entry_->hugging = 1;
  hug->after_compute(targets, 2);
  EXPECT_TRUE(user_->has_condition(kSleep));
  EXPECT_EQ(act_.user.hit_level, 2);
}

}  // namespace
