// The phases of one use: serials, the before-compute outcome, the hit check with its verdict
// cache, the targets the execution settles itself, and the after-compute call.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "battle/logic/actions/action.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/damage/attack.h"
#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/movement/warp.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;
using rules_test::RulesTest;

// An action whose hit test answers from a table by serial and counts the questions.
class FakeHit : public logic::action_t, public logic::has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(logic::target_entry_t& target) override {
    // cached_hit runs the lambda only for a unit that has no verdict yet, so asked counts units
    // and not calls. The lambda answers 0 for a hit and 1 for a miss.
    return cached_hit(target.unit.get(), [&] {
      ++asked;
      return misses.count(target.unit->serial) != 0 ? 1 : 0;
    });
  }
  bool apply(act::subject_t& subject, logic::target_entry_t& target) override {
    // Noted before the level can be raised below, so a target that ends at 3 is still listed with
    // the 2 it came in with. A unit listed twice keeps its latest level.
    levels_seen[target.unit->serial] = subject.hit_level;
    // The subject is changed in place, which is how an action hands a higher level back to
    // run_phases. A level of 0 or 1 is left alone.
    if (raise_to_3 && subject.hit_level >= 2) subject.hit_level = 3;
    return applied;
  }

  // Keyed by unit serial. Presence alone makes a miss; the mapped number is not read.
  std::map<std::int32_t, int> misses;
  std::map<std::int32_t, std::int32_t> levels_seen;
  int asked = 0;
  bool applied = false;
  bool raise_to_3 = false;
};

class FakeBefore : public logic::action_t, public logic::has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const logic::targets_t&) override { return answer; }
  // Decides whether the answer of before_compute reaches the outcome at all.
  bool wants_state() const override { return wants; }

  bool answer = false;
  bool wants = true;
};

class FakeAfter : public logic::action_t, public logic::has_global_after_compute_t {
 public:
  using action_t::action_t;
  // Keeps what run_phases passed in, so a test can compare the progress with the value that Run
  // returned.
  void after_compute(const logic::targets_t& targets, std::int32_t progress_in) override {
    progress = progress_in;
    seen = targets.size();
  }

  std::int32_t progress = 0;
  std::size_t seen = 0;
};

class PhasesTest : public rules_test::UseTest {
 protected:
  PhasesTest() : UseTest(0x10000050) {}
  void SetUp() override {
    RulesTest::SetUp();
    Start();
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    // The action names its user by serial, separately from the entry that use_ points to, so both
    // are set to the same unit.
    act_.user.serial = user_->serial;
  }

  template <class Action>
  Action& Add(const velkor::info::skillinf_t& record) {
    // Actions run in the order they are added. The record is passed by address and must outlive
    // use_.actions. The returned reference survives later calls, because the vector moves the
    // owning pointers and not the actions, but it ends when the vector is cleared.
    use_.actions.push_back(std::make_unique<Action>(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr));
    return static_cast<Action&>(*use_.actions.back());
  }
  // entries_ owns the entry and use_.targets only points at it. Each entry has its own allocation,
  // so growing entries_ leaves those pointers valid. The order of the calls gives the index used
  // by Level.
  logic::target_entry_t& Target(const std::shared_ptr<unit::unit_t>& unit) {
    entries_.push_back(std::make_unique<logic::target_entry_t>(unit));
    use_.targets.push_back(entries_.back().get());
    return *entries_.back();
  }
  // The number returned is not act_.outcome: the disarmed trap test gets 1 back while its outcome
  // is 0. The pointers are set again on each call, so a test can clear act_ and run a second time.
  std::int32_t Run() {
    use_.act = &act_;
    use_.user = user_entry_.get();
    use_.context = &context_;
    return logic::run_phases(use_);
  }
  // In these tests 0 is a target missed or not affected, 1 one that was blocked, 2 a hit and 3 a
  // hit that added a condition.
  std::int32_t Level(std::size_t index) const { return act_.subjects.at(index).hit_level; }

  std::vector<std::unique_ptr<logic::target_entry_t>> entries_;
  logic::use_t use_;
};

TEST_F(PhasesTest, SerialsSkipZero) {
  const auto record = Effect(0x10800050, 5);
  // The counter goes up before it is used and steps over 0: from 0 it gives 1, from -1 it would
  // give 0 and gives 1 instead, and from -3 it gives -2.
  logic::action_serial_counter() = 0;
  EXPECT_EQ(Add<FakeHit>(record).serial, 1);
  EXPECT_EQ(Add<FakeHit>(record).serial, 2);
  logic::action_serial_counter() = -1;
  EXPECT_EQ(Add<FakeHit>(record).serial, 1);
  logic::action_serial_counter() = -3;
  EXPECT_EQ(Add<FakeHit>(record).serial, -2);
}

TEST_F(PhasesTest, RecordsWithoutHitChecksHitEveryAcceptedTarget) {
  const auto plain = Effect(0x10800050, 6);
  // The mask 0x03 lets in the ally, placed with 0x0001, and keeps out the enemy, placed with
  // 0x0100. The enemy still reaches level 2 through the second record, which has no mask.
  const auto players_only = Effect(0x10800050, 6, 0x03);
  FakeHit& first = Add<FakeHit>(players_only);
  Add<FakeHit>(plain);
  auto enemy = Place({2, 0}, 0x0100);
  auto ally = Place({3, 0}, 0x0001);
  Target(enemy);
  Target(ally);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(Level(0), 2);
  EXPECT_EQ(Level(1), 2);
  EXPECT_EQ(first.asked, 0);
  EXPECT_EQ(first.levels_seen.count(enemy->serial), 0u) << "the mask keeps the first action from the enemy";
  EXPECT_EQ(first.levels_seen.at(ally->serial), 2);
  EXPECT_EQ(act_.outcome, 2);
}

TEST_F(PhasesTest, HitChecksAskEachUnitOnceAndTheSecondCheckMayHit) {
  // The last argument, 0x10, is what asks for a hit check. Without it, as in the test above,
  // is_hit is not called.
  const auto checked = Effect(0x10800050, 4, 0, 0, 0x10);
  FakeHit& first = Add<FakeHit>(checked);
  FakeHit& second = Add<FakeHit>(checked);
  auto dodger = Place({2, 0});
  auto missed = Place({3, 0});
  first.misses = {{dodger->serial, 1}, {missed->serial, 1}};
  second.misses = {{missed->serial, 1}};
  Target(dodger);
  Target(missed);
  // This makes a second entry for the same unit. The verdict is kept by unit and not by entry, so
  // both entries end with the same level and the check is asked once.
  Target(missed);  // listed twice
  Run();
  EXPECT_EQ(Level(0), 2) << "missed by the first check, hit by the second";
  EXPECT_EQ(Level(1), 0);
  EXPECT_EQ(Level(2), 0);
  EXPECT_EQ(first.asked, 2) << "the twice-listed unit keeps its first verdict";
  // Both units failed the first check, so both go on to the second, which lets the dodger be hit
  // and turns the other down again.
  EXPECT_EQ(second.asked, 2);
  EXPECT_EQ(act_.outcome, 2);
}

TEST_F(PhasesTest, TheBeforeComputePhaseSetsTheOutcomeOnlyWhenItWantsTo) {
  struct Case {
    bool wants;
    bool answer;
    std::int32_t outcome;
  } cases[] = {{true, false, 1}, {true, true, 2}, {false, true, 0}, {false, false, 0}};
  // There are no targets here, so the outcome comes from the before-compute phase alone: a wanted
  // false gives 1, a wanted true gives 2, and an unwanted answer leaves 0.
  const auto record = Effect(0x10800050, 7);
  for (const Case& c : cases) {
    // Add appends, so without this the action of the previous case would run again and mix its
    // answer into this one. Clearing act_ takes the outcome back to its start.
    use_.actions.clear();
    act_.clear();
    FakeBefore& before = Add<FakeBefore>(record);
    before.wants = c.wants;
    before.answer = c.answer;
    Run();
    EXPECT_EQ(act_.outcome, c.outcome) << c.wants << c.answer;
  }
}

TEST_F(PhasesTest, ADisarmedTrapBlocksEveryTargetButStillComputes) {
  auto trap_record = battle_test::UnitInfo(0x21000950);
  // context_ keeps the address of a local, so the record has to stay in scope until the last Run
  // of the test.
  context_.floor_object_record = &trap_record;
  context_.armed = 0;
  const auto record = Effect(0x10800050, 6, 0, 0, 0x10);
  FakeHit& action = Add<FakeHit>(record);
  auto target = Place({2, 0});
  Target(target);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Level(0), 1);
  EXPECT_TRUE(act_.subjects[0].disarmed_trap);
  // The record does ask for a check with 0x10, but the trap settles the target before the check is
  // reached.
  EXPECT_EQ(action.asked, 0);
  // apply is called for blocked targets too, so an action that must spare them has to look at
  // subject.hit_level itself.
  EXPECT_EQ(action.levels_seen.at(target->serial), 1) << "compute runs whatever the hit level";
  EXPECT_EQ(act_.outcome, 0);
}

TEST_F(PhasesTest, AnArmedConditionOnlyTrapThatAddedNothingEndsBlocked) {
  auto trap_record = battle_test::UnitInfo(0x21000950);
  context_.floor_object_record = &trap_record;
  const auto record = Effect(0x10800050, 4, 0, 0x04);
  // apply raises the level from 2 to 3, but condition_added is still 0 on the entry, so run_phases
  // takes the target back to 1 afterwards.
  Add<FakeHit>(record).raise_to_3 = true;
  auto target = Place({2, 0});
  logic::target_entry_t& entry = Target(target);
  Run();
  EXPECT_EQ(Level(0), 1);
  EXPECT_TRUE(act_.subjects[0].disarmed_trap);
  EXPECT_EQ(act_.outcome, 1);

  act_.clear();
  // FakeHit adds no real condition, so the test marks the entry itself. The rest of the setup is
  // unchanged, which makes this field the sole cause of the 3.
  entry.condition_added = 1;
  use_.targets = {&entry};
  Run();
  EXPECT_EQ(Level(0), 3) << "a condition was added";
  EXPECT_EQ(act_.outcome, 3);
}

TEST_F(PhasesTest, StandingOnAKind5TrapBlocksEveryTargetElsewhere) {
  // This trap lies under the user, who stands at {0, 0}. The one at {3, 0} is of kind 4 and does
  // not save the target standing on it from being blocked.
  LayTrap({0, 0}, 5);
  LayTrap({3, 0}, 4);
  const auto record = Effect(0x10800050, 6);
  Add<FakeHit>(record);
  auto same_cell = Place({0, 0});
  auto elsewhere = Place({3, 0});
  Target(same_cell);
  Target(elsewhere);
  Run();
  EXPECT_EQ(Level(0), 2);
  EXPECT_EQ(Level(1), 1);
  EXPECT_EQ(entries_[1]->kind5_trap, 1);
}

TEST_F(PhasesTest, TheTrapMemoAnswersForOneCellUnitsAndFollowsTheirCell) {
  LayTrap({2, 0}, 5);
  // Two cells wide, so the unit covers the trap's cell and still does not count as standing on it.
  auto large = Place({2, 0}, 0, 2);
  auto small = Place({4, 0});
  logic::target_entry_t large_entry(large);
  logic::target_entry_t small_entry(small);
  EXPECT_FALSE(large_entry.stands_on_kind5_trap()) << "larger than one cell";
  EXPECT_FALSE(small_entry.stands_on_kind5_trap());
  // The area is x0, z0, x1, z1 with the far edges left out, so this is the single cell {2, 0}. The
  // entry remembers the column it answered for; the move from column 4 to 2 makes the old answer
  // void.
  small->area = {2, 0, 3, 1};
  EXPECT_TRUE(small_entry.stands_on_kind5_trap()) << "a new cell asks again";
  EXPECT_EQ(small_entry.trap_column, 2);
}

TEST_F(PhasesTest, SkillImmunityAndConditionRequirementsSettleTargetsWithoutAsking) {
  constexpr std::int32_t kNeeded = 0x24000020;
  // Passive 139 carries the id of the skill being used, which is what makes its holder immune to
  // it.
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000500, 139, skill_.id),
                                                  game_tables::Passive(kNeeded, 99)});
  Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kNeeded)});
  const auto record = Effect(0x10800050, 4, 0, 0, 0x10);
  FakeHit& action = Add<FakeHit>(record);
  auto immune = Place({1, 0});
  immune->AddPassivesOf(0x21000500);
  auto lacking = Place({2, 0});
  auto holding = Place({3, 0});
  holding->add_condition(*velkor::info::find_conditioninf(kNeeded), 3.0);
  use_.required_all = {kNeeded};
  // The immune unit also meets the requirement, so its level 0 can only come from the immunity.
  // Lacking the condition gives 1 instead.
  immune->add_condition(*velkor::info::find_conditioninf(kNeeded), 3.0);
  Target(immune);
  Target(lacking);
  Target(holding);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(Level(0), 0);
  EXPECT_EQ(Level(1), 1);
  EXPECT_EQ(Level(2), 2);
  EXPECT_EQ(action.asked, 1) << "only the unit that went through the check";
}

TEST_F(PhasesTest, OffensiveEffectsTurnTheirTargetTowardTheUserAndAfterComputeRunsOnce) {
  const auto attack = Effect(0x10800050, 2);
  FakeHit& action = Add<FakeHit>(attack);
  action.applied = true;
  const auto after_record = Effect(0x10800050, 5);
  FakeAfter& after = Add<FakeAfter>(after_record);
  auto target = Place({3, 0});
  Target(target);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(act_.subjects[0].facing, target->dir);
  // The target stands at {3, 0} and the user at {0, 0}, so the way back to the user is {-1, 0}.
  // The subject's facing has to carry the same direction as the unit.
  EXPECT_EQ(target->dir, angle_to_dir(grid_vector_angle({-1, 0}))) << "toward the user's side";
  EXPECT_EQ(after.progress, 2);
  EXPECT_EQ(after.seen, 1u);
}

TEST_F(PhasesTest, AUseWithoutActionsLeavesItsTargetsUnaffected) {
  auto target = Place({3, 0});
  Target(target);
  // With no action to accept the target it stays at 0, whereas one action without a hit check
  // would have taken it to 2.
  Run();
  EXPECT_EQ(Level(0), 0);
  EXPECT_EQ(act_.outcome, 0);
}

}  // namespace

namespace {

TEST_F(PhasesTest, TheFactoryMakesTheRecordsActionsThenTheBuiltInFollowUps) {
  // Effect records carry the skill's id with bit 23 set: 0x10000050 becomes 0x10800050.
  auto lead = Effect(skill_.id | 0x800000, 1);
  auto attack = Effect(skill_.id | 0x800000, 2);
  attack.params[0] = 0x01;
  auto warp = Effect(skill_.id | 0x800000, 7);
  auto other = Effect(skill_.id | 0x800000, 255);
  Write<velkor::info::skillinf_t>("btSkill", {skill_, lead, attack, warp, other});
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000a00, 114),
                                                  game_tables::Passive(0x21000a00, 120)});
  user_->AddPassivesOf(0x21000a00);
  logic::use_t use;
  use.act = &act_;
  use.user = user_entry_.get();
  use.context = &context_;
  // The use needs its act, user and context before this call, since the actions are built from
  // them.
  logic::create_actions(use, touched_);
  ASSERT_EQ(use.actions.size(), 5u) << "no actions for kinds 1 and 255";
  EXPECT_NE(dynamic_cast<logic::attack_t*>(use.actions[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::warp_t*>(use.actions[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::inflict_t*>(use.actions[2].get()), nullptr);
  // No record of kind 28 was written to the table, so this action brings a record of its own. Just
  // the first two actions come from btSkill.
  EXPECT_EQ(use.actions[2]->record->effect_kind, 28);
  EXPECT_NE(dynamic_cast<logic::bad_condition_t*>(use.actions[3].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::hug_condition_t*>(use.actions[4].get()), nullptr);
  // The kind 1 record makes no action, but it is not lost: the other actions reach it through
  // lead.
  EXPECT_EQ(use.actions[0]->lead, logic::lead_record(skill_.id));
  EXPECT_NE(use.actions[0]->lead, nullptr);
  EXPECT_EQ(use.actions[2]->serial + 1, use.actions[3]->serial) << "serials in creation order";
}

}  // namespace
