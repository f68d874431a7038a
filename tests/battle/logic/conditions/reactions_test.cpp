// Cures (one target and floor-wide), copies, the balloon's reactions and the suitability tests.
#include <gtest/gtest.h>

#include "battle/logic/conditions/reactions.h"
#include "battle/logic/actions/rule_hooks.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Condition;
using rules_test::Effect;

constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kConfused = 0x24000002;
constexpr std::int32_t kSleep = 0x24000003;
// Given as the id of a cure, this stands for every curable condition instead of one. The literal
// goes through an unsigned because 0x80000000 is one above the largest int32; the result is the
// lowest int32.
constexpr std::int32_t kWildcard = static_cast<std::int32_t>(0x80000000u);

// Copies the process-wide hooks when made and writes them back when destroyed. The hooks the
// fixture installs capture its this pointer, so they must not stay in place after the test object
// is gone.
struct HooksGuard {
  logic::rule_hooks_t saved = logic::rule_hooks();
  ~HooksGuard() { logic::rule_hooks() = saved; }
};

// Fixture with a player at the origin as the user of every action. The two hooks are swapped for
// recorders, so a test reads who reacted and who got a change log from the vectors, in call order.
class ReactionsTest : public rules_test::UseTest {
 protected:
  ReactionsTest() : UseTest(0x10000070) {}
  void SetUp() override {
    // Calls the RulesTest step by name, so the tables below are in place before Start() and the
    // user is placed by hand after it.
    rules_test::RulesTest::SetUp();
    // The two records differ in both bytes. The wildcard cure takes kPoison and leaves kSleep, and
    // a copy carries kPoison within the side but kSleep only across sides.
    auto curable = Condition(kPoison, 0x40, 0x20);
    auto lasting = Condition(kSleep, 0x00, 0x40);
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kPoison, 99), game_tables::Passive(kConfused, 99),
                                                    game_tables::Passive(kSleep, 99)});
    Write<velkor::info::conditioninf_t>("btCondition", {curable, Condition(kConfused), lasting});
    Start();
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    // Only the serial is kept, and no reaction is composed, so the tests check who reacts and in
    // which order.
    logic::rule_hooks().compose_reaction_orders = [this](std::int32_t serial, const std::vector<std::int32_t>&,
                                                         const std::vector<std::int32_t>&) {
      reactions_.push_back(serial);
    };
    logic::rule_hooks().compose_change_log = [this](act::action_t&, const unit::unit_t& unit,
                                                    const std::vector<std::int32_t>&, const std::vector<std::int32_t>&, std::int32_t) {
      change_logs_.push_back(unit.serial);
    };
  }
  // The id must be one of the btCondition records written in SetUp, because the lookup result is
  // dereferenced directly.
  void Give(unit::unit_t& unit, std::int32_t id) { unit.add_condition(*velkor::info::find_conditioninf(id), 5.0); }
  // Builds a kind 5 record. The first parameter is the condition id or kWildcard, the second
  // switches the floor-wide cure on for the user's own side and the third for the other side; with
  // both 0 it is a targeted cure.
  static velkor::info::skillinf_t Cure(std::int32_t id, std::int32_t ally, std::int32_t other) {
    auto record = Effect(0x10800070, 5);
    record.params[0] = id;
    record.params[1] = ally;
    record.params[2] = other;
    return record;
  }
  // The action gets the addresses of the record and of fixture members, so a record has to outlive
  // the action made from it. The tests therefore keep each record in a named variable.
  template <class Action>
  std::unique_ptr<Action> Make(const velkor::info::skillinf_t& record) {
    return std::make_unique<Action>(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  }

  // Built with the fixture, before SetUp runs, so its copy holds the hooks as they were before the
  // recorders went in.
  HooksGuard guard_;
  std::vector<std::int32_t> reactions_;
  std::vector<std::int32_t> change_logs_;
};

TEST_F(ReactionsTest, ACureRemovesOneConditionOrEveryCurableOne) {
  auto target = Place({1, 0});
  Give(*target, kPoison);
  Give(*target, kSleep);
  logic::target_entry_t entry(target);
  act::subject_t subject;
  subject.hit_level = 2;

  // The target does not hold this id. The cure still returns true, since it was not blocked, but
  // it counts no change and writes no log.
  const auto absent = Cure(0x24000005, 0, 0);
  EXPECT_TRUE(Make<logic::refresh_t>(absent)->apply(subject, entry));
  EXPECT_EQ(entry.changed, 0) << "nothing removed";
  EXPECT_TRUE(change_logs_.empty());

  const auto every = Cure(kWildcard, 0, 0);
  EXPECT_TRUE(Make<logic::refresh_t>(every)->apply(subject, entry));
  EXPECT_FALSE(target->has_condition(kPoison));
  EXPECT_TRUE(target->has_condition(kSleep)) << "not curable";
  EXPECT_EQ(entry.changed, 1);
  EXPECT_EQ(change_logs_, std::vector<std::int32_t>{target->serial});
  EXPECT_TRUE(reactions_.empty()) << "a targeted cure does not react";

  subject.hit_level = 1;
  // The wildcard cure above took the poison away, so it is given again; otherwise the blocked cure
  // would have nothing to leave in place.
  Give(*target, kPoison);
  EXPECT_FALSE(Make<logic::refresh_t>(every)->apply(subject, entry)) << "blocked";
  EXPECT_TRUE(target->has_condition(kPoison));
}

TEST_F(ReactionsTest, TheFloorWideCureWalksUnitsBySerialAndSide) {
  auto ally = Place({1, 0}, 0x0002);
  auto enemy = Place({2, 0}, 0x0100);
  auto immune = Place({3, 0}, 0x0100);
  // Sets bit 0 of byte 75 in this unit's own info record, which keeps the floor-wide cure off it.
  // The enemy, placed with the same flags, is still cured below.
  const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(immune->info))[75] = 0x01;
  auto dead = Place({4, 0}, 0x0100);
  for (auto* unit : {user_.get(), ally.get(), enemy.get(), immune.get(), dead.get()})
    Give(*unit, kPoison);
  // Lowered only after the poison was given, so the unit is down, with hp below 1.0, while still
  // holding a condition that could be cured.
  dead->raw_hp = 0.5;

  logic::targets_t targets;
  const auto none = Cure(kPoison, 0, 0);
  Make<logic::refresh_t>(none)->after_compute(targets, 2);
  EXPECT_TRUE(ally->has_condition(kPoison)) << "both switches 0: nothing";

  const auto allies = Cure(kPoison, 1, 0);
  auto selective = Make<logic::refresh_t>(allies);
  // The action and the call share one list. It starts empty and ends with two entries, one each
  // for user_ and ally.
  selective->use_targets = &targets;
  selective->after_compute(targets, 2);
  EXPECT_FALSE(user_->has_condition(kPoison));
  EXPECT_FALSE(ally->has_condition(kPoison));
  EXPECT_TRUE(enemy->has_condition(kPoison)) << "the other side needs the other switch";
  EXPECT_EQ(targets.size(), 2u) << "entries made for the cured units";
  EXPECT_EQ(reactions_, (std::vector<std::int32_t>{user_->serial, ally->serial}));

  const auto both = Cure(kPoison, 1, 1);
  // A fresh list, so the entries of the first cure play no part. Only the enemy is left to cure,
  // as user_ and ally lost their poison above.
  logic::targets_t more;
  auto everyone = Make<logic::refresh_t>(both);
  everyone->use_targets = &more;
  everyone->after_compute(more, 2);
  EXPECT_FALSE(enemy->has_condition(kPoison));
  EXPECT_TRUE(immune->has_condition(kPoison)) << "an immune unit is skipped";
  EXPECT_TRUE(dead->has_condition(kPoison)) << "and a dead one";
}

// The user holds one condition for each relation, so every copy must pick one and leave the other.
// Suitability 0 means the copy is worth using and 2 that it is not.
TEST_F(ReactionsTest, CopiesPassWhatTheRelationAllowsAndBalloonsReact) {
  auto ally = Place({1, 0}, 0x0002);
  auto enemy = Place({2, 0}, 0x0100);
  Give(*user_, kPoison);  // within the side
  Give(*user_, kSleep);   // across sides
  auto record = Effect(0x10800071, 61);
  act::subject_t subject;
  subject.hit_level = 2;
  logic::target_entry_t ally_entry(ally);
  logic::target_entry_t enemy_entry(enemy);
  EXPECT_EQ(logic::copy_suitability(*user_, *ally, record), 0);
  EXPECT_TRUE(Make<logic::copy_conditions_t>(record)->apply(subject, ally_entry));
  EXPECT_TRUE(ally->has_condition(kPoison));
  EXPECT_FALSE(ally->has_condition(kSleep));
  // The ally now holds kPoison, and kSleep may not pass within the side, so the same question that
  // gave 0 before the copy gives 2.
  EXPECT_EQ(logic::copy_suitability(*user_, *ally, record), 2) << "nothing left to copy";
  EXPECT_TRUE(Make<logic::copy_conditions_t>(record)->apply(subject, enemy_entry));
  EXPECT_TRUE(enemy->has_condition(kSleep));
  EXPECT_FALSE(enemy->has_condition(kPoison));

  auto balloon = Effect(0x10800072, 6);
  balloon.params[0] = 1;
  subject.hit_level = 0;
  EXPECT_TRUE(Make<logic::balloon_t>(balloon)->apply(subject, enemy_entry)) << "whatever the hit level";
  // The target's reaction comes first, then the user's. The copies above added none, so the list
  // holds just these two.
  EXPECT_EQ(reactions_, (std::vector<std::int32_t>{enemy->serial, user_->serial}));
}

// The order matters: kPoison is given to the ally halfway, which turns the condition from suitable
// to useless and the cure for it from useless to suitable.
TEST_F(ReactionsTest, SuitabilityOfConditionsAndCures) {
  auto ally = Place({1, 0}, 0x0002);
  auto boss = Place({2, 0}, 0x0200);
  auto condition = Effect(0x10800073, 4);
  condition.params[0] = kPoison;
  EXPECT_EQ(logic::condition_suitability(*user_, *ally, condition), 0);
  EXPECT_EQ(logic::condition_suitability(*user_, *boss, condition), 2) << "a special target";
  Give(*ally, kPoison);
  EXPECT_EQ(logic::condition_suitability(*user_, *ally, condition), 2) << "already held";
  EXPECT_EQ(logic::cure_suitability(*user_, *ally, Cure(kPoison, 0, 0)), 0);
  EXPECT_EQ(logic::cure_suitability(*user_, *ally, Cure(kWildcard, 0, 0)), 0);
  EXPECT_EQ(logic::cure_suitability(*user_, *ally, Cure(kSleep, 0, 0)), 2);
  // The ally does hold kPoison, so the 2 comes from the switch alone: a floor-wide cure is not
  // rated as a cure for one target.
  EXPECT_EQ(logic::cure_suitability(*user_, *ally, Cure(kPoison, 1, 0)), 2) << "a switch is set";
}

TEST_F(ReactionsTest, AttacksAreDiscouragedOnConfusedTargetsOfCompanionsAndWhileHugging) {
  auto companion = Place({1, 0}, 0x0002);
  auto enemy = Place({2, 0}, 0x0100);
  const auto attack = Effect(0x10800074, 2);
  EXPECT_EQ(logic::attack_suitability(*companion, *enemy, attack), 0);
  Give(*enemy, kConfused);
  EXPECT_EQ(logic::attack_suitability(*companion, *enemy, attack), 1);
  EXPECT_EQ(logic::attack_suitability(*user_, *enemy, attack), 0) << "only a companion is held back";
  auto regardless = attack;
  // Sets bit 3 of the third byte of the first parameter, which lifts the restraint on attacking a
  // confused target.
  reinterpret_cast<std::uint8_t*>(&regardless.params[0])[2] = 0x08;
  EXPECT_EQ(logic::attack_suitability(*companion, *enemy, regardless), 0);

  auto standard = attack;
  standard.flags_84 = 0x80;
  auto scoped = attack;
  scoped.flags_84 = 0x40;
  // The enemy is still confused, but user_ is no companion, so each 1 below comes from the hug
  // alone.
  EXPECT_EQ(logic::attack_suitability(*user_, *enemy, standard), 0) << "no hug held";
  unit::begin_hug(*user_, *companion);
  EXPECT_EQ(logic::attack_suitability(*user_, *enemy, standard), 1);
  EXPECT_EQ(logic::attack_suitability(*user_, *enemy, scoped), 1);
  EXPECT_EQ(logic::attack_suitability(*user_, *enemy, attack), 0) << "neither flag";
  // The companion leaves the unit table and the test drops its own pointer too, so the hug has no
  // living partner to find and the attack is rated 0 again.
  current_system()->units.erase(companion->serial);
  companion.reset();
  EXPECT_EQ(logic::attack_suitability(*user_, *enemy, standard), 0) << "the partner is gone";
}

}  // namespace
