// The turn step with a recording NPC runner: the schedule and its reduced form, resumed turns,
// extra passes, interrupts, reactions, the replay cap, the counters and the turn end.
#include "battle/turn/turn_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "battle/act/orders/turns/turn_orders.h"
#include "battle/core/system.h"
#include "battle/logic/upkeep/player_upkeep.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/use_context.h"
#include "battle/main/turn_logic.h"
#include "battle/turn/player_commands.h"
#include "battle/turn/position_snapshot.h"
#include "battle/turn/turn_services.h"
#include "battle/turn/turn_wiring.h"
#include "battle/turn/use_runs.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/latest_result.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

// Every race a test passes to Enemy() or Valet() needs a btUnit row from SetUp, and its passives
// hang on the same id in btPassive. A new race therefore takes a constant, a unit row and, if it
// should behave differently from kEnemyRace, a passive row.
constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kEnemyRace = 0x21000200;
constexpr std::int32_t kValetRace = 0x21000300;
constexpr std::int32_t kExtraEnemyRace = 0x21000201;
constexpr std::int32_t kExtraValetRace = 0x21000301;
constexpr std::int32_t kInterruptRace = 0x21000202;
// Passive 127 after a use of kFollowUpSkill, asked for by a target on the unit's own side, on the
// other side, or the unit itself.
constexpr std::int32_t kSameSideFollowUpRace = 0x21000203;
constexpr std::int32_t kOtherSideFollowUpRace = 0x21000204;
constexpr std::int32_t kSelfFollowUpRace = 0x21000205;
// Passive 27 of value 1: its extra pass only meets the floor.
constexpr std::int32_t kSetAsideRace = 0x21000206;
// Passive 127 that selects no test: it never asks.
constexpr std::int32_t kSidelessFollowUpRace = 0x21000207;
constexpr std::int32_t kSpawnRace = 0x1010;  // race ids go through the floor table as floats
// This is both the skill that FollowUp() writes into the passive and the id the scripted action
// reports. A test that needs a mismatch uses kFollowUpSkill + 1.
constexpr std::int32_t kFollowUpSkill = 0x13000127;
constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kShort = 0x24000022;
constexpr std::int32_t kStop = 0x3f7;
constexpr std::int32_t kFloorKey = 30;

// `sides` is a bit mask: 0x01 for a target on the unit's own side, 0x02 for the other side, 0x04
// for the unit itself, and 0 selects nothing. The skill id is copied as raw bytes to offset 20 of
// the record, so this helper depends on the layout of passiveinf_t and must follow it if fields
// move.
velkor::info::passiveinf_t FollowUp(std::int32_t race, std::int32_t sides) {
  auto record = game_tables::Passive(race, 127, sides);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, &kFollowUpSkill, sizeof kFollowUpSkill);
  return record;
}

// The poison's loss of 2 in every value column: the player's side, the enemies', the called.
velkor::info::passiveinf_t Poison() {
  // Passive() fills two of the value columns with -2; the third is written by byte offset 40. With
  // all three equal, a poisoned unit loses 2 on whichever side it stands: a valet or enemy goes
  // from 30 to 28, the player from 50 to 48.
  auto record = game_tables::Passive(kPoison, 22, kPoison, -2.0f, -2.0f);
  const float loss = -2.0f;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 40, &loss, sizeof loss);
  return record;
}

// The reinforcement floor: its spawns are kSpawnRace.
std::vector<velkor::info::floorinf_t> SpawnFloors() {
  auto header = game_tables::Zeroed<velkor::info::floorinf_t>();
  header.id = static_cast<std::int32_t>(0x80000000u);
  // The header row holds the race and the floor row holds its weight in the same column, so index
  // 0 has to match in both. A float keeps 24 significant bits: 0x1010 (4112) comes through the
  // cast exactly, while an id such as 0x21000001 would be rounded to 0x21000000 and find no unit.
  header.weights[0] = static_cast<float>(kSpawnRace);
  auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
  floor.id = kFloorKey;
  floor.weights[0] = 1.0f;
  return {header, floor};
}

// One call of the NPC runner: serial, mode, phase, first pass, may move.
using call_t = std::tuple<std::int32_t, std::int32_t, std::int32_t, bool, bool>;

// Fixture that runs the real turn step against a scripted NPC runner. SetUp writes small data
// tables, starts the system, sets global state aside and installs a runner that logs its calls in
// calls_ and takes its return value from answer_. Tests place units, script answer_, call Step()
// and then read calls_, the returned orders and the system's counters. The globals it replaces
// outlive a test, so anything new that SetUp overrides must also be put back in TearDown.
class TurnStepTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    auto interrupter = battle_test::UnitInfo(kInterruptRace);
    // Bit 0x40 of byte 0x45 is the interrupt bit that lets a unit run from the interrupt queue. It
    // is set by offset, so it depends on the layout of unitinf_t.
    reinterpret_cast<std::uint8_t*>(&interrupter)[0x45] = 0x40;
    auto spawn = battle_test::UnitInfo(kSpawnRace);
    spawn.kind = 1;
    Write<velkor::info::unitinf_t>(
        "btUnit",
        {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kEnemyRace),
         battle_test::UnitInfo(kExtraEnemyRace), interrupter, battle_test::UnitInfo(kSameSideFollowUpRace),
         battle_test::UnitInfo(kOtherSideFollowUpRace), battle_test::UnitInfo(kSelfFollowUpRace),
         battle_test::UnitInfo(kSetAsideRace), battle_test::UnitInfo(kSidelessFollowUpRace),
         battle_test::UnitInfo(kValetRace),
         battle_test::UnitInfo(kExtraValetRace), spawn});
    Write<velkor::info::passiveinf_t>(
        "btPassive",
        {game_tables::Passive(kExtraEnemyRace, 27, 0), FollowUp(kSameSideFollowUpRace, 0x01),
         FollowUp(kOtherSideFollowUpRace, 0x02), FollowUp(kSelfFollowUpRace, 0x04),
         FollowUp(kSidelessFollowUpRace, 0),
         game_tables::Passive(kSetAsideRace, 27, 1), game_tables::Passive(kExtraValetRace, 27, 0), Poison(),
         game_tables::Passive(kShort, 99)});
    Write<velkor::info::conditioninf_t>("btCondition",
                                        {rules_test::Condition(kPoison), rules_test::Condition(kShort)});
    Write<velkor::info::skillinf_t>("btSkill", {rules_test::StopAttack(kStop)});
    Write<velkor::info::floorinf_t>("btFloor", SpawnFloors());
    system_ = &Start();
    // The global reservations are swapped for those of a fresh object, so that a whole turn counts
    // down nothing but what the test added. The map's values are unique_ptrs and cannot be copied,
    // hence a swap here and the same swap again in TearDown.
    saved_records_ = velkor::data::make_reserves();
    std::swap(saved_records_->records, velkor::data::reserves().records);
    saved_services_ = turn::turn_services();
    saved_result_ = velkor::data::latest_result();
    // A result of 1 makes the step skip its phases, so a result left over from elsewhere would
    // leave calls_ empty. -1 stands for a battle that is still open.
    velkor::data::latest_result().result = -1;
    // The call is logged before answer_ is asked, so a script already sees its own call: during
    // the first one calls_.size() is 1, and `calls_.size() > 1` means a later call. Without a
    // script the answer is 0. The lambda captures the fixture, so it must be replaced before the
    // fixture is destroyed, which TearDown does.
    turn::turn_services().run_npc_turn = [this](const turn::npc_call_t& call) {
      calls_.emplace_back(call.unit.serial, call.mode, call.phase, call.first_pass, call.may_move);
      return answer_ ? answer_(call) : 0;
    };
    player_ = AddPlayer(kPlayerRace, {0, 0}, 50.0);
  }
  void TearDown() override {
    // The second swap returns the original reservations and leaves the test's own in
    // saved_records_, which are destroyed with the fixture.
    std::swap(saved_records_->records, velkor::data::reserves().records);
    turn::install_turn_services(saved_services_);
    velkor::data::latest_result() = saved_result_;
    RulesTest::TearDown();
  }

  // Enemies, like valets, start at 30 HP, so a test can read a loss as 30 minus the raw HP.
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell, std::int32_t race = kEnemyRace) {
    auto enemy = rules_test::AddEnemy(*system_, race, cell);
    enemy->set_hp(30.0, false, 30.0);
    return enemy;
  }
  std::shared_ptr<unit::valet_unit_t> Valet(grid_point_t cell, std::int32_t race = kValetRace) {
    auto valet = rules_test::AddValet(*system_, race, cell);
    valet->set_hp(30.0, false, 30.0);
    return valet;
  }
  // The defaults play a whole turn in which the player gives no command. `reduced` picks the short
  // schedule, and `resume` continues a turn that was left halfway.
  act::orders_t Step(const turn::producer_t& producer = {}, bool reduced = false, bool resume = false) {
    return turn::step_turn(*player_, producer, reduced, resume);
  }
  // The phases the runner was called with for one unit, in order.
  std::vector<std::int32_t> PhasesOf(std::int32_t serial) const {
    std::vector<std::int32_t> phases;
    for (const auto& call : calls_)
      if (std::get<0>(call) == serial) phases.push_back(std::get<2>(call));
    return phases;
  }
  // Besides fetching the order, this checks that the turn end comes last: the cast to a reference
  // throws std::bad_cast if the last order is of another kind. The orders must not be empty, since
  // back() has no defined result then.
  static const act::turnend_t& TurnEnd(const act::orders_t& orders) {
    return dynamic_cast<const act::turnend_t&>(*orders.back());
  }

  system_t* system_ = nullptr;
  std::shared_ptr<unit::player_unit_t> player_;
  std::vector<call_t> calls_;
  std::function<std::int32_t(const turn::npc_call_t&)> answer_;
  // A unit of the turn given a condition for `turns` turns.
  static void Give(unit::unit_t& unit, std::int32_t id, double turns) {
    // The lookup is dereferenced unchecked, so `id` must have a btCondition row. SetUp writes rows
    // for kPoison and kShort.
    unit.add_condition(*velkor::info::find_conditioninf(id), turns);
  }
  static std::int64_t CountOf(const act::orders_t& orders, const std::string& kind) {
    return std::count_if(orders.begin(), orders.end(),
                         [&](const auto& order) { return order->kind() == kind; });
  }
  // Both sides start in the next turn, as the start of the player's turn leaves them.
  void Pend() {
    // A whole step clears both flags as the sides start, so a test that steps repeatedly must set
    // them again, or the later rounds would run without the upkeep they measure.
    system_->companions_pending = true;
    system_->enemies_pending = true;
  }

  turn::turn_services_t saved_services_;
  velkor::data::latest_result_t saved_result_;
  std::unique_ptr<velkor::data::reserves_t> saved_records_;
};

TEST_F(TurnStepTest, WithoutCommandTheWholeScheduleRunsAndBothCountersAdvance) {
  auto valet = Valet({2, 0});
  auto enemy = Enemy({4, 2});
  const auto before = system_->turn;
  const act::orders_t orders = Step();
  // The default answer of 0 neither adds orders nor finishes the unit, so the unit stays due and
  // meets each phase of its side's schedule: three for a companion, two for an enemy.
  EXPECT_EQ(PhasesOf(valet->serial), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(PhasesOf(enemy->serial), (std::vector<std::int32_t>{1, 2})) << "no extra enemy ends the loop";
  EXPECT_EQ(PhasesOf(player_->serial), std::vector<std::int32_t>{})
      << "the player's serial entered acted_units";
  ASSERT_FALSE(orders.empty());
  EXPECT_TRUE(TurnEnd(orders).player_counted);
  EXPECT_TRUE(TurnEnd(orders).world_counted);
  EXPECT_EQ(system_->turn.player_turns, before.player_turns + 1);
  EXPECT_EQ(system_->turn.turn_count, before.turn_count + 1);
  EXPECT_EQ(system_->turn.step_count, before.step_count + 1);
  EXPECT_FALSE(system_->companions_pending);
  EXPECT_FALSE(system_->enemies_pending);
}

TEST_F(TurnStepTest, TheReducedScheduleRunsOnlyTheCompanionsInPhaseZero) {
  auto valet = Valet({2, 0});
  auto enemy = Enemy({4, 2});
  const act::orders_t orders = Step({}, true);
  // The one call has mode 0, phase 0, first pass and leave to move. Comparing the whole list also
  // proves that the enemy was not called.
  EXPECT_EQ(calls_, (std::vector<call_t>{{valet->serial, 0, 0, true, true}}));
  EXPECT_TRUE(system_->enemies_pending) << "the enemies' side did not start";
  EXPECT_TRUE(TurnEnd(orders).world_counted);
}

TEST_F(TurnStepTest, ExtraPassesRunOnlyForUnitsWithAnExtraAction) {
  auto plain_valet = Valet({2, 0});
  auto extra_valet = Valet({3, 0}, kExtraValetRace);
  auto plain_enemy = Enemy({4, 2});
  auto extra_enemy = Enemy({5, 2}, kExtraEnemyRace);
  // An answer of -1 finishes the unit's normal run after one call. With the default 0 the plain
  // units would come back in phase 2, and that could not be told apart from an extra pass.
  answer_ = [](const turn::npc_call_t&) { return -1; };
  Step();
  EXPECT_EQ(PhasesOf(plain_valet->serial), std::vector<std::int32_t>{1});
  EXPECT_EQ(PhasesOf(extra_valet->serial), (std::vector<std::int32_t>{1, 2}))
      << "entry 5 after the preparation";
  EXPECT_EQ(PhasesOf(plain_enemy->serial), std::vector<std::int32_t>{1});
  // An enemy's extra pass repeats phase 1, whereas the companion's above runs in phase 2. Phases
  // alone therefore do not identify an extra pass, which is why the modes are compared as well.
  EXPECT_EQ(PhasesOf(extra_enemy->serial), (std::vector<std::int32_t>{1, 1}));
  auto modes_of = [this](std::int32_t serial) {
    std::vector<std::int32_t> modes;
    for (const auto& call : calls_)
      if (std::get<0>(call) == serial) modes.push_back(std::get<1>(call));
    return modes;
  };
  // Mode 0 is the single run of a unit without an extra action. A unit with one runs its normal
  // pass in mode 1 and its extra pass in mode 2.
  EXPECT_EQ(modes_of(plain_valet->serial), std::vector<std::int32_t>{0});
  EXPECT_EQ(modes_of(extra_valet->serial), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(modes_of(extra_enemy->serial), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(extra_valet->get_ai()->waited) << "the reset for the extra pass keeps `waited`";
}

TEST_F(TurnStepTest, AResumedTurnSkipsUnitsThatActedAndCountsTheWorldTurnAlone) {
  auto acted = Enemy({4, 2});
  auto idle = Valet({2, 0});
  auto fresh = Enemy({5, 3});
  // These two flags stand for what happened before the turn was left: either one is enough to keep
  // a unit from running again. The third unit has neither and still gets its full schedule.
  acted->get_ai()->acted = true;
  idle->get_ai()->idle = true;
  const auto before = system_->turn;
  bool produced = false;
  const act::orders_t orders = Step(
      [&](act::orders_t&, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) {
        produced = true;
        return true;
      },
      false, true);
  EXPECT_FALSE(produced) << "a resumed turn runs no command";
  EXPECT_TRUE(PhasesOf(acted->serial).empty());
  EXPECT_TRUE(PhasesOf(idle->serial).empty());
  EXPECT_EQ(PhasesOf(fresh->serial), (std::vector<std::int32_t>{1, 2}));
  EXPECT_FALSE(TurnEnd(orders).player_counted);
  EXPECT_TRUE(TurnEnd(orders).world_counted);
  EXPECT_EQ(system_->turn.player_turns, before.player_turns);
  EXPECT_EQ(system_->turn.turn_count, before.turn_count + 1);
  // A whole turn advances player_turns, turn_count and step_count by 1 each. A resumed one
  // advances turn_count alone, because the player's part of the turn was counted before it was
  // left.
  EXPECT_EQ(system_->turn.step_count, before.step_count) << "the catching-up ends";
}

TEST_F(TurnStepTest, AnEntryWhoseRunGrewTheOrdersIsPlayedAgainWithTheOthersFirst) {
  auto first = Enemy({4, 2});
  auto second = Enemy({5, 3});
  // Each unit acts once: its first run appends an order and marks it acted.
  answer_ = [](const turn::npc_call_t& call) {
    // The script sets no flag on the unit itself; the answer of 1 is what makes the step treat it
    // as having acted. The order matters too, since growth of the list is what triggers a replay.
    // The same growth with an answer of 0 repeats the entry, as the replay cap test shows.
    call.orders.push_back(std::make_shared<act::turnend_t>(false, false));
    return 1;
  };
  Step();
  std::vector<std::pair<std::int32_t, std::int32_t>> runs;
  for (const auto& call : calls_) runs.emplace_back(std::get<0>(call), std::get<2>(call));
  EXPECT_EQ(runs,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{first->serial, 1}, {second->serial, 1}}))
      << "a unit that acted in the turn runs no other entry";
}

// Two candidates are put in the turn order too: the nearer enemy acts first, though its serial
// comes later.
TEST_F(TurnStepTest, OfTwoEnemiesTheOneTheTurnOrderRanksFirstActsFirst) {
  auto far = Enemy({6, 4});
  auto near = Enemy({2, 2});
  // This guards the premise. The far enemy is created first and must hold the lower serial;
  // otherwise plain serial order would give the expected result as well, and the test would prove
  // nothing about the ranking.
  ASSERT_LT(far->serial, near->serial);
  Step();
  ASSERT_GE(calls_.size(), 2u);
  EXPECT_EQ(std::get<0>(calls_[0]), near->serial);
  EXPECT_EQ(std::get<0>(calls_[1]), far->serial);
}

TEST_F(TurnStepTest, AnEntryThatKeepsGrowingIsCutAfterTheReplayCap) {
  auto enemy = Enemy({4, 2});
  // Never marked as acted, always appending: the entry would replay for ever.
  answer_ = [](const turn::npc_call_t& call) {
    call.orders.push_back(std::make_shared<act::turnend_t>(false, false));
    return 0;
  };
  const act::orders_t orders = Step();
  // The cap grows with the number of units. With two units it is 2 + kEntryReplayMargin, so each
  // of the two entries makes one run plus that many replays, and the enemy is called 2 * (3 +
  // kEntryReplayMargin) times in all.
  const auto cap = static_cast<std::int64_t>(system_->units.size()) + turn::kEntryReplayMargin;
  // Entries (1, 2) and (2, 2) each run once and replay `cap` times.
  EXPECT_EQ(static_cast<std::int64_t>(PhasesOf(enemy->serial).size()), 2 * (cap + 1));
  EXPECT_TRUE(TurnEnd(orders).world_counted);
}

TEST_F(TurnStepTest, InterruptsRunFirstAndTheQueueIsFreed) {
  auto interrupter = Enemy({4, 2}, kInterruptRace);
  auto plain = Enemy({5, 3});
  // The interrupter sits behind a unit that may not interrupt and in front of a serial that
  // belongs to neither enemy. The queue must step over both kinds of entry without stopping.
  system_->interrupts = std::make_unique<std::deque<std::int32_t>>(
      std::deque<std::int32_t>{plain->serial, interrupter->serial, 0x2fffffff});
  Step();
  ASSERT_FALSE(calls_.empty());
  // A call from the queue forbids movement, so its last field is false, while the schedule's calls
  // in these tests allow it. The count below uses that field to tell the two sources apart,
  // because the plain enemy still runs later in the schedule.
  EXPECT_EQ(calls_.front(), (call_t{interrupter->serial, 0, 1, true, false}));
  EXPECT_EQ(std::count_if(
                calls_.begin(), calls_.end(),
                [&](const call_t& call) { return std::get<0>(call) == plain->serial && !std::get<4>(call); }),
            0)
      << "a unit without the interrupt bit is not run from the queue";
  EXPECT_FALSE(system_->interrupts);
}

TEST_F(TurnStepTest, ADecidedBattleRunsNoPhaseButStillEndsTheTurn) {
  Enemy({4, 2});
  // Set after SetUp's -1 and before the step, so the battle is already decided when the turn
  // begins.
  velkor::data::latest_result().result = 1;
  const act::orders_t orders = Step();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(orders.back()->kind(), "turnend");
}

TEST_F(TurnStepTest, TheTurnScopeClosesWhenTheTurnIsLeftByAnException) {
  Enemy({4, 2});
  answer_ = [](const turn::npc_call_t&) -> std::int32_t { throw std::runtime_error("runner"); };
  const auto before = system_->turn;
  // Any nonzero command would do. It shows that leaving by an exception still clears the command,
  // just as both counters still advance.
  player_->get_pc()->command = 7;
  EXPECT_THROW(Step(), std::runtime_error);
  EXPECT_EQ(system_->turn.player_turns, before.player_turns + 1);
  EXPECT_EQ(system_->turn.turn_count, before.turn_count + 1);
  EXPECT_EQ(player_->get_pc()->command, 0u);
}

// Adds reactions to the fixture: Queue() places one in the system, and a recorder in place of the
// skill use logs who reacted in used_. on_use_ lets a test act in the middle of a reaction, for
// example to queue another. The base TearDown restores the complete set of turn services, so this
// hook needs no restoring of its own.
class TurnReactionTest : public TurnStepTest {
 protected:
  void SetUp() override {
    TurnStepTest::SetUp();
    // A skill the reactor uses on itself: the facing stays, whatever stands around.
    self_skill_ = rules_test::Effect(0x13000001, 1, 0, 0x10);
    turn::turn_services().run_skill_use = [this](act::orders_t&, unit::unit_t& unit,
                                                 velkor::battle::logic::use_context_t& use,
                                                 velkor::battle::logic::use_flags_t, std::int32_t, bool) {
      // Logged before on_use_ runs, so the hook sees a count that includes the current use.
      used_.push_back(unit.serial);
      EXPECT_EQ(use.skill, &self_skill_);
      if (on_use_) on_use_(unit);
    };
  }
  void Queue(const std::shared_ptr<unit::unit_t>& reactor) {
    // The reactor is entered as its own target, which keeps check_reaction from dropping the skill
    // for want of a living target. The entry points at the fixture's self_skill_, and the recorder
    // compares that very address.
    system_->reactions.push_back({reactor, reactor, 1, &self_skill_, 0});
  }

  velkor::info::skillinf_t self_skill_{};
  std::vector<std::int32_t> used_;
  std::function<void(unit::unit_t&)> on_use_;
};

TEST_F(TurnReactionTest, OnlyTheFirstReactionToTheCommandIsCarriedOut) {
  auto first = Enemy({4, 2});
  auto second = Enemy({5, 3});
  // Raised by hand so that the step's reset can be seen; the flag would prove nothing if it had
  // been false from the start.
  first->get_ai()->skip_action = true;
  Step([&](act::orders_t&, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) {
    Queue(first);
    Queue(second);
    return true;
  });
  EXPECT_EQ(used_, std::vector<std::int32_t>{first->serial});
  EXPECT_FALSE(first->get_ai()->skip_action) << "an enemy that reacted may act again";
  EXPECT_TRUE(system_->reactions.empty()) << "the next phase clears the rest";
}

TEST_F(TurnReactionTest, AfterAPhaseEveryReactionRunsIncludingThoseQueuedByReactions) {
  auto actor = Enemy({4, 2});
  auto a = Enemy({5, 3});
  auto b = Enemy({3, 3});
  bool queued = false;
  answer_ = [&](const turn::npc_call_t& call) {
    // The actor is called in phase 1 and again in phase 2, so without `queued` both reactions
    // would be entered twice and used_ would hold extra serials.
    if (call.unit.serial == actor->serial && !queued) {
      queued = true;
      Queue(a);
      Queue(b);
    }
    return 0;
  };
  on_use_ = [&](unit::unit_t& unit) {
    // The trace is: `a` reacts (size 1), `b` reacts (size 2) and queues the actor, then the actor
    // reacts (size 3). The third entry arrives while the queue is being worked through, so the
    // loop must notice growth and not stop at the length it started with.
    if (unit.serial == b->serial && used_.size() == 2) Queue(actor);
  };
  Step();
  EXPECT_EQ(used_, (std::vector<std::int32_t>{a->serial, b->serial, actor->serial}));
}

TEST_F(TurnReactionTest, CheckReactionKeepsOrDropsTheSkill) {
  auto reactor = Enemy({4, 2});
  auto target = Enemy({5, 3});
  reactor->dir = 3;
  // A skill used on the reactor itself leaves its facing alone, so the second part of the pair is
  // the 3 set above.
  EXPECT_EQ(turn::check_reaction(*reactor, *reactor, &self_skill_, true),
            (std::pair<const velkor::info::skillinf_t*, std::int32_t>{&self_skill_, 3}));
  EXPECT_EQ(turn::check_reaction(*reactor, *target, nullptr, true).first, nullptr);
  // The target falls only after the null skill was tried, so that earlier result comes from the
  // missing skill alone. Afterwards the self-targeted call still keeps its skill and the call on
  // the fallen target loses it.
  target->set_hp(0.0, false, 30.0);
  EXPECT_EQ(turn::check_reaction(*reactor, *reactor, &self_skill_, true).first, &self_skill_);
  EXPECT_EQ(turn::check_reaction(*reactor, *target, &self_skill_, true).first, nullptr) << "a fallen target";
}

TEST_F(TurnStepTest, AUseThatAsksForItRunsTheUnitOnceMoreAsPassive127OrResult2Says) {
  enum target_t { kNoAction, kSelf, kPlayer, kRemovedCompanion };
  struct Case {
    const char* name;
    std::int32_t race;
    std::int32_t result;
    std::int32_t skill;
    target_t target;
    bool dies;
    // The second call's phase and first-pass flag; phase 0: no second call.
    std::int32_t follow_phase;
    bool follow_first_pass;
  };
  // Each row gives the unit's race, the runner's answer, the skill and target of the reported
  // action, and the second call that should follow. A passive 127 match repeats phase 1 as a first
  // pass; an answer of 2 leads to phase 2 without the first-pass flag and wins when both apply. A
  // unit that falls during its use gets no second call in either case.
  const Case cases[] = {
      {"127, the unit itself", kSelfFollowUpRace, 1, kFollowUpSkill, kSelf, false, 1, true},
      {"127, another skill", kSelfFollowUpRace, 1, kFollowUpSkill + 1, kSelf, false, 0, false},
      {"127, only the unit itself asks", kSelfFollowUpRace, 1, kFollowUpSkill, kPlayer, false, 0, false},
      {"127, the other side", kOtherSideFollowUpRace, 1, kFollowUpSkill, kPlayer, false, 1, true},
      {"127, the other side, removed by the use", kOtherSideFollowUpRace, 1, kFollowUpSkill,
       kRemovedCompanion, false, 1, true},
      {"127, a removed target keeps its side", kSameSideFollowUpRace, 1, kFollowUpSkill, kRemovedCompanion,
       false, 0, false},
      {"127, not the own side", kSameSideFollowUpRace, 1, kFollowUpSkill, kPlayer, false, 0, false},
      {"127, the own side", kSameSideFollowUpRace, 1, kFollowUpSkill, kSelf, false, 1, true},
      {"127, no action", kSelfFollowUpRace, 1, kFollowUpSkill, kNoAction, false, 0, false},
      {"127 without a side bit", kSidelessFollowUpRace, 1, kFollowUpSkill, kSelf, false, 0, false},
      {"127, fallen in its use", kSelfFollowUpRace, 1, kFollowUpSkill, kSelf, true, 0, false},
      {"no passive 127", kEnemyRace, 1, kFollowUpSkill, kSelf, false, 0, false},
      {"result 2", kEnemyRace, 2, 0, kNoAction, false, 2, false},
      {"result 2 before passive 127", kSelfFollowUpRace, 2, kFollowUpSkill, kSelf, false, 2, false},
      {"result 2, fallen in its use", kEnemyRace, 2, 0, kNoAction, true, 0, false},
      {"result 3", kEnemyRace, 3, 0, kNoAction, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    auto enemy = Enemy({4, 2}, c.race);
    answer_ = [&](const turn::npc_call_t& call) {
      // Only the first call of a case is scripted. The second reports no action and answers 0, so
      // it cannot ask for yet another run.
      if (calls_.size() > 1) return 0;
      if (c.target != kNoAction) {
        call.action = std::make_shared<act::action_t>();
        call.action->skill.id = c.skill;
        act::subject_t subject;
        subject.serial = c.target == kSelf ? enemy->serial : player_->serial;
        subject.side_word = c.target == kSelf ? enemy->type : player_->type;
        // No unit is created under this serial, so the side can come only from the side word
        // stored with the subject. That word puts it opposite the enemy: the other-side passive
        // asks for a run, the same-side one does not.
        if (c.target == kRemovedCompanion) {
          subject.serial = 0x7777;
          subject.side_word = 0x0002;
        }
        call.action->subjects.push_back(subject);
      }
      if (c.dies) enemy->set_hp(0.0, false, 30.0);
      return c.result;
    };
    Step();
    std::vector<call_t> expected{{enemy->serial, 0, 1, true, true}};
    if (c.follow_phase != 0)
      expected.emplace_back(enemy->serial, 0, c.follow_phase, c.follow_first_pass, true);
    EXPECT_EQ(calls_, expected);
    // The next case places its enemy on the same cell and expects calls for that one alone, so
    // this one has to go.
    system_->units.erase(enemy->serial);
  }
}

TEST_F(TurnStepTest, EachSideStartsWithItsUpkeepAndTheReducedTurnWithTheCompanionsHpOnly) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    auto valet = Valet({2, 0});
    auto enemy = Enemy({4, 2});
    for (const auto& unit :
         {std::static_pointer_cast<unit::unit_t>(valet), std::static_pointer_cast<unit::unit_t>(enemy)}) {
      // The two conditions separate the parts of the upkeep. The poison lasts well beyond one turn
      // and shows in the HP, while the half turn of kShort is used up by a single ageing and shows
      // whether ageing took place.
      Give(*unit, kPoison, 5.0);
      Give(*unit, kShort, 0.5);
    }
    Pend();
    Step({}, reduced);
    EXPECT_DOUBLE_EQ(valet->get_raw_hp(), 28.0) << "the poison of the companions' start";
    EXPECT_EQ(valet->has_condition(kShort), reduced) << "only the full upkeep ages conditions";
    // In a reduced turn the enemies' side does not start, so the enemy keeps its 30 HP and the
    // short condition. In a whole turn it loses 2 and the condition, as the companion does.
    EXPECT_DOUBLE_EQ(enemy->get_raw_hp(), reduced ? 30.0 : 28.0);
    EXPECT_EQ(enemy->has_condition(kShort), reduced);
    system_->units.erase(valet->serial);
    system_->units.erase(enemy->serial);
  }
}

TEST_F(TurnStepTest, AnEnemySetAsideForItsExtraPassOnlyMeetsTheStopObjectsUnderIt) {
  // Both enemies stand on a stop object. The plain one has no poison, so its loss measures a
  // single hit, which then serves as the unit for the other's expected loss.
  for (const grid_point_t cell : {grid_point_t{2, 2}, grid_point_t{4, 2}}) LayStop(cell, kStop);
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped);
    auto plain = Enemy({2, 2});
    auto set_aside = Enemy({4, 2}, kSetAsideRace);
    Give(*set_aside, kPoison, 5.0);
    // While `stw` exists the enemies' side takes neither the hit nor the poison, so both enemies
    // are expected to stay at 30.
    if (stopped) system_->conditions.stw = std::make_unique<combined_flags_t::stw_t>();
    answer_ = [](const turn::npc_call_t&) { return 0; };
    Pend();
    Step();
    const double hit = 30.0 - plain->get_raw_hp();
    if (stopped) {
      EXPECT_DOUBLE_EQ(hit, 0.0);
    } else {
      EXPECT_GT(hit, 0.0) << "one hit at the start of the enemies' side";
    }
    // If one hit cost 5, the enemy set aside would end at 30 - 2 - 10 = 18. A second upkeep in
    // place of the bare second hit would give 16.
    EXPECT_DOUBLE_EQ(set_aside->get_raw_hp(), stopped ? 30.0 : 30.0 - 2.0 - 2 * hit)
        << "the start's poison and hit, then a second hit and no second poison";
    system_->conditions.stw.reset();
    system_->units.erase(plain->serial);
    system_->units.erase(set_aside->serial);
  }
}

TEST_F(TurnStepTest, TheEndOfTheAlertForgetsTheEnemiesStepsAndTheEndOfSilenceRefreshesEveryUnit) {
  struct Case {
    const char* name;
    std::int32_t alert;
    std::int32_t silence;
    bool reduced;
    bool alert_ends;
    bool silence_ends;
  };
  // A count of 1 runs out in a whole turn and its state is removed; a count of 2 is still there
  // afterwards. The reduced row starts at 1 as well, so its survival shows that nothing was
  // counted.
  const Case cases[] = {
      {"both end", 1, 1, false, true, true},
      {"both run on", 2, 2, false, false, false},
      {"a reduced turn counts nothing down", 1, 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto enemy = Enemy({4, 2});
    auto valet = Valet({2, 0});
    // The values pushed do not matter here, only that both histories are non-empty, so that a
    // cleared one can be recognised.
    enemy->get_controller().history.push_front(15);
    valet->get_controller().history.push_front(1);
    system_->conditions.alert =
        std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{c.alert, 0, 0});
    system_->conditions.anacoustic =
        std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{c.silence, 0, 0});
    Pend();
    const act::orders_t orders = Step({}, c.reduced);
    EXPECT_EQ(system_->conditions.alert == nullptr, c.alert_ends);
    EXPECT_EQ(system_->conditions.anacoustic == nullptr, c.silence_ends);
    EXPECT_EQ(enemy->get_controller().history.empty(), c.alert_ends);
    EXPECT_FALSE(valet->get_controller().history.empty()) << "a companion keeps its steps";
    EXPECT_EQ(CountOf(orders, "show_alert"), c.alert_ends ? 1 : 0);
    EXPECT_EQ(CountOf(orders, "show_anacoustic"), c.silence_ends ? 1 : 0);
    // A unit ran in the turn: every unit's display is made anew from its own state.
    EXPECT_EQ(CountOf(orders, "actor_condition"),
              c.silence_ends ? static_cast<std::int64_t>(system_->units.size()) : 0);
    // States that ran on would otherwise carry over into the following case, and the units would
    // be counted in its expected displays.
    system_->conditions.alert.reset();
    system_->conditions.anacoustic.reset();
    system_->units.erase(enemy->serial);
    system_->units.erase(valet->serial);
  }
}

TEST_F(TurnStepTest, AReservationCountsDownOncePerWholeTurn) {
  auto& records = velkor::data::reserves().records;
  // The last argument is the span. SetUp swapped in a fresh map, so begin() below refers to this
  // entry.
  records.emplace(1, std::make_unique<velkor::data::reserve_t<1>>(player_->serial, 7, 5));
  Step({}, true);
  EXPECT_EQ(records.begin()->second->span, 5) << "a reduced turn";
  Step();
  // One whole turn takes 2 from the span, 5 to 3. The next two would bring it to 1 and then below
  // zero, and by then the entry has been removed.
  EXPECT_EQ(records.begin()->second->span, 3);
  Step();
  Step();
  EXPECT_TRUE(records.empty());
}

TEST_F(TurnStepTest, ReinforcementsComeEveryIntervalWhileTheLivingEnemiesStayWithinTheDrawnCap) {
  // Two rooms: the floor's own cap lets a second enemy come.
  LoadFloor({"11111.22222", "11111.22222", "11111.22222", "11111.22222"});
  if (!system_->floor_state) system_->floor_state = std::make_unique<floor_state_t>();
  system_->floor_state->floor_level = 5;
  // floor_state keeps a plain pointer into this vector, so the vector must neither grow nor go
  // away while the pointer is set. The pointer is cleared at the end of the test for that reason.
  auto floors = SpawnFloors();
  struct Case {
    const char* name;
    std::int32_t turn;
    std::int32_t low;
    std::int32_t high;
    std::int32_t extra;  // the alert's extra enemies
    bool enabled;
    bool spawns;
  };
  // Equal bounds fix the drawn cap, so each row has one outcome. With one enemy alive, a cap of 1
  // allows a spawn and 0 does not, while 0 plus the alert's extra 1 allows it again. A cap of -1
  // refuses even though -1 + 5 = 4 would leave room, so the sign is judged before the extra is
  // added. With an interval of 2, turn 4 is due and turn 5 is not.
  const Case cases[] = {
      {"the interval's turn, one living within 1", 4, 1, 1, 0, true, true},
      {"one living over 0", 4, 0, 0, 0, true, false},
      {"the alert's extra raises the cap", 4, 0, 0, 1, true, true},
      {"a negative cap", 4, -1, -1, 5, true, false},
      {"between intervals", 5, 1, 1, 0, true, false},
      {"spawning disabled", 4, 1, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto living = Enemy({1, 1});
    floors[1].spawn_interval = 2;
    floors[1].spawn_min = static_cast<std::int8_t>(c.low);
    floors[1].spawn_max = static_cast<std::int8_t>(c.high);
    system_->floor_state->floor = &floors[1];
    system_->spawn_enabled = c.enabled;
    system_->turn.turn_count = static_cast<std::uint32_t>(c.turn);
    // The alert is given 9 turns so that it cannot run out within the step; its third field
    // carries the extra enemies.
    system_->conditions.alert =
        std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{9, 0, c.extra});
    const std::size_t before = system_->units.size();
    Pend();
    const act::orders_t orders = Step();
    EXPECT_EQ(CountOf(orders, "add_unit_actor"), c.spawns ? 1 : 0);
    EXPECT_EQ(system_->units.size(), before + (c.spawns ? 1 : 0));
    // The test does not know the serial of a spawned unit, so everything except the player is
    // removed. erase() returns the next valid iterator, which the loop needs because the erased
    // one can no longer be advanced.
    for (auto it = system_->units.begin(); it != system_->units.end();)
      it = it->second != player_ ? system_->units.erase(it) : std::next(it);
  }
  system_->spawn_enabled = true;
  system_->conditions.alert.reset();

  // The cap is drawn between the floor's bounds, on the interval's turns only.
  auto& word = velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(),
                                              velkor::data::rule_stream_t::reinforcement_cap);
  // Different bounds are needed now, since the point is the draw itself and not its outcome.
  floors[1].spawn_min = 0;
  floors[1].spawn_max = 5;
  for (const std::int32_t turn : {4, 5}) {
    SCOPED_TRACE(turn);
    // `word` refers to the live state of the stream. One draw made by hand from a known state
    // shows what a single draw leaves behind. The state is then rewound, so after turn 4 it must
    // equal `drawn`, meaning one draw and no more, and after turn 5 it must be untouched.
    word = 0x13579bdu;
    logic::draw_between(velkor::data::rule_stream_t::reinforcement_cap, 0, 5);
    const std::uint32_t drawn = word;
    word = 0x13579bdu;
    system_->turn.turn_count = static_cast<std::uint32_t>(turn);
    Pend();
    Step();
    EXPECT_EQ(word, turn == 4 ? drawn : 0x13579bdu);
    for (auto it = system_->units.begin(); it != system_->units.end();)
      it = it->second != player_ ? system_->units.erase(it) : std::next(it);
  }
  system_->floor_state->floor = nullptr;
}

TEST_F(TurnStepTest, AnotherUnitsActionThatPutsThePlayerOnATrapStopsTheTurn) {
  LayTrap({3, 0}, 4);
  struct Case {
    const char* name;
    bool player_moves;
    grid_point_t to;
    bool noted;  // the player's cell is already the one noted
    bool stops;
  };
  // The turn stops when three things hold together: the player is the one moved, the new cell has
  // a trap, and that cell is not the one already noted. Each of the other rows breaks exactly one
  // of them.
  const Case cases[] = {
      {"the player is pushed onto a trap", true, {3, 0}, false, true},
      {"the player is pushed onto a bare cell", true, {1, 0}, false, false},
      {"the trap's cell is already noted", true, {3, 0}, true, false},
      {"the unit itself steps onto the trap", false, {3, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    player_->area = {0, 0, 1, 1};
    // The player returns to the start cell and the noted cell to a value outside the grid;
    // otherwise the trap's cell could still count as noted from an earlier round.
    system_->general.player_cell = velkor::stratum::outside_grid;
    auto first = Enemy({5, 3});
    auto second = Enemy({5, 2});
    system_->conditions.alert =
        std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{1, 0, 0});
    answer_ = [&](const turn::npc_call_t& call) {
      if (calls_.size() > 1) return 0;
      unit::unit_t& moved = c.player_moves ? static_cast<unit::unit_t&>(*player_) : call.unit;
      unit::set_area(moved, {c.to.x, c.to.z, c.to.x + 1, c.to.z + 1});
      // This must come after the move, because cell_index_of reads the player's current area and
      // would note the old cell before it.
      if (c.noted)
        system_->general.player_cell = static_cast<velkor::stratum::grid_no>(turn::cell_index_of(*player_));
      return -1;
    };
    const auto before = system_->turn;
    Pend();
    const act::orders_t orders = Step();
    EXPECT_EQ(calls_.size() == 1, c.stops) << "the loop ends with the action";
    EXPECT_EQ(TurnEnd(orders).world_counted, !c.stops);
    EXPECT_EQ(system_->turn.turn_count, before.turn_count + (c.stops ? 0 : 1));
    // The alert was given a count of 1, so it would vanish if the floor events ran. That it
    // survives shows they were skipped.
    EXPECT_EQ(system_->conditions.alert == nullptr, !c.stops) << "the floor events are skipped";
    system_->conditions.alert.reset();
    system_->units.erase(first->serial);
    system_->units.erase(second->serial);
  }
}

TEST_F(TurnStepTest, TheWeaponIsFlickedOnlyAfterACommandThatAnsweredOne) {
  struct Case {
    bool acted;
    turn::flick_weapon_t flick;
    bool flicked;
  };
  // A flick needs both a command that was carried out and the answer 1. Neither 0 nor 2 triggers
  // it, and an answer of 1 is ignored when the command reports that it did not act.
  const Case cases[] = {{true, 1, true}, {true, 0, false}, {true, 2, false}, {false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.acted << " " << c.flick);
    std::vector<std::int32_t> flicked;
    turn::turn_services().flick_weapon = [&](act::orders_t& orders, unit::unit_t& player) {
      flicked.push_back(player.serial);
      // The extra turnend serves as a marker that is easy to count: two in the orders when the
      // weapon was flicked, and just the turn's own otherwise.
      orders.push_back(std::make_shared<act::turnend_t>(false, false));
    };
    const act::orders_t orders =
        Step([&](act::orders_t&, std::shared_ptr<act::action_t>&, turn::flick_weapon_t& flick) {
          flick = c.flick;
          return c.acted;
        });
    EXPECT_EQ(flicked, c.flicked ? std::vector<std::int32_t>{player_->serial} : std::vector<std::int32_t>{});
    EXPECT_EQ(CountOf(orders, "turnend"), c.flicked ? 2 : 1) << "the flick's orders stay in the turn";
  }
}

// The turn logic the turn step installs, put back after each test.
class TurnWiringTest : public TurnStepTest {
 protected:
  void SetUp() override {
    TurnStepTest::SetUp();
    saved_logic_ = velkor::battle::turn_logic();
    saved_hooks_ = logic::use_run_hooks();
    saved_flick_check_ = logic::rule_hooks().weapon_flick_check;
    // The installed runner is obtained by installing an empty one, since the call returns the
    // previous one. It has to go straight back in, or the wiring would start from a state without
    // a runner.
    saved_runner_ = logic::install_turn_runner({});
    logic::install_turn_runner(saved_runner_);
    saved_stamp_ = act::event_serial();
    // This overwrites the hooks saved above, so it must stay the last step; anything saved after
    // it would be the test's wiring and would leak into later tests.
    turn::install_turn_step();
  }
  void TearDown() override {
    velkor::battle::install_turn_logic(saved_logic_);
    logic::use_run_hooks() = saved_hooks_;
    logic::rule_hooks().weapon_flick_check = saved_flick_check_;
    logic::install_turn_runner(saved_runner_);
    act::event_serial() = saved_stamp_;
    TurnStepTest::TearDown();
  }

  velkor::battle::turn_logic_t saved_logic_;
  logic::use_run_hooks_t saved_hooks_;
  decltype(logic::rule_hooks().weapon_flick_check) saved_flick_check_;
  logic::turn_runner_t saved_runner_;
  std::int64_t saved_stamp_ = 0;
};

TEST_F(TurnWiringTest, OpeningThePlayersTurnPendsBothSidesAndRunsThePlayersTurnEnd) {
  // Everything the opening should raise is first lowered by hand, so the checks below cannot pass
  // on values left from the start of the system.
  system_->companions_pending = false;
  system_->enemies_pending = false;
  system_->turn_end_flags = {0, 0};
  player_->get_controller().started = false;
  Give(*player_, kPoison, 5.0);
  const std::int64_t stamp = act::event_serial();
  const act::orders_t orders = velkor::battle::turn_logic().open_player_turn(*system_);
  EXPECT_TRUE(system_->companions_pending);
  EXPECT_TRUE(system_->enemies_pending);
  EXPECT_EQ(act::event_serial(), stamp + 1);
  EXPECT_EQ(system_->turn_end_flags, (std::array<std::uint8_t, 2>{1, 1}));
  EXPECT_TRUE(player_->get_controller().started) << "the player's upkeep ran";
  EXPECT_DOUBLE_EQ(player_->get_raw_hp(), 48.0) << "and its poison with it";
  EXPECT_FALSE(orders.empty());
}

TEST(ReinforcementIntervalTest, TruncatesTheScaledIntervalAndHalvesItToAtLeastOne) {
  struct case_t {
    std::int32_t spawn_interval;
    float alert;
    float silence;
    bool halved;
    std::uint32_t expected;
  };
  // The interval is multiplied by 1 + alert + silence, cut to a whole number, halved if asked, and
  // kept at 1 or more: 10 * 1.75 = 17.5 gives 17, and 7 * 1.9 = 13.3 gives 13, halved to 6. If the
  // product is too large to represent or is not a number, the unscaled interval of 10 is kept,
  // while a hugely negative product ends at 1.
  const case_t cases[] = {
      {10, 0.0f, 0.0f, false, 10}, {10, 0.5f, 0.25f, false, 17}, {10, 0.1f, 0.2f, false, 13},
      {10, 0.0f, 0.0f, true, 5},   {1, 0.0f, 0.0f, true, 1},     {3, 0.0f, 0.0f, true, 1},
      {10, -1.0f, 0.0f, false, 1}, {10, -0.95f, 0.0f, true, 1},  {7, 0.9f, 0.0f, true, 6},
      // Rates from the floor tables far out of range: no overflow, and the interval stays usable.
      {10, -1e30f, 0.0f, false, 1}, {-5, 1e30f, 0.0f, false, 1},  {10, 1e30f, 0.0f, false, 10},
      {10, std::numeric_limits<float>::quiet_NaN(), 0.0f, false, 10},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(velkor::battle::turn::reinforcement_interval(c.spawn_interval, c.alert, c.silence, c.halved),
              c.expected)
        << c.spawn_interval << " " << c.alert << " " << c.silence << " " << c.halved;
  }
}

}  // namespace
