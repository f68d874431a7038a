// The turn step with a recording NPC runner: the schedule and its reduced form, resumed turns,
// extra passes, interrupts, reactions, the replay cap, the counters and the turn end.
#include "battle/turn/turn_step.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "battle/act/turn_orders.h"
#include "battle/core/system.h"
#include "battle/logic/use_context.h"
#include "battle/turn/turn_services.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/latest_result.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kEnemyRace = 0x21000200;
constexpr std::int32_t kValetRace = 0x21000300;
constexpr std::int32_t kExtraEnemyRace = 0x21000201;
constexpr std::int32_t kExtraValetRace = 0x21000301;
constexpr std::int32_t kInterruptRace = 0x21000202;

// One call of the NPC runner: serial, mode, phase, first pass, may move.
using call_t = std::tuple<std::int32_t, std::int32_t, std::int32_t, bool, bool>;

class TurnStepTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    auto interrupter = battle_test::UnitInfo(kInterruptRace);
    reinterpret_cast<std::uint8_t*>(&interrupter)[0x45] = 0x40;
    Write<velkor::info::unitinf_t>(
        "btUnit", {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kEnemyRace),
                   battle_test::UnitInfo(kExtraEnemyRace), interrupter, battle_test::UnitInfo(kValetRace),
                   battle_test::UnitInfo(kExtraValetRace)});
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kExtraEnemyRace, 27, 0),
                                                    game_tables::Passive(kExtraValetRace, 27, 0)});
    system_ = &Start();
    saved_services_ = turn::turn_services();
    saved_result_ = velkor::data::latest_result();
    velkor::data::latest_result().result = -1;
    turn::turn_services().run_npc_turn = [this](const turn::npc_call_t& call) {
      calls_.emplace_back(call.unit.serial, call.mode, call.phase, call.first_pass, call.may_move);
      return answer_ ? answer_(call) : 0;
    };
    player_ = AddPlayer(kPlayerRace, {0, 0}, 50.0);
  }
  void TearDown() override {
    turn::install_turn_services(saved_services_);
    velkor::data::latest_result() = saved_result_;
    RulesTest::TearDown();
  }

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
  static const act::turnend_t& TurnEnd(const act::orders_t& orders) {
    return dynamic_cast<const act::turnend_t&>(*orders.back());
  }

  system_t* system_ = nullptr;
  std::shared_ptr<unit::player_unit_t> player_;
  std::vector<call_t> calls_;
  std::function<std::int32_t(const turn::npc_call_t&)> answer_;
  turn::turn_services_t saved_services_;
  velkor::data::latest_result_t saved_result_;
};

TEST_F(TurnStepTest, WithoutCommandTheWholeScheduleRunsAndBothCountersAdvance) {
  auto valet = Valet({2, 0});
  auto enemy = Enemy({4, 2});
  const auto before = system_->turn;
  const act::orders_t orders = Step();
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
  EXPECT_EQ(calls_, (std::vector<call_t>{{valet->serial, 0, 0, true, true}}));
  EXPECT_TRUE(system_->enemies_pending) << "the enemies' side did not start";
  EXPECT_TRUE(TurnEnd(orders).world_counted);
}

TEST_F(TurnStepTest, ExtraPassesRunOnlyForUnitsWithAnExtraAction) {
  auto plain_valet = Valet({2, 0});
  auto extra_valet = Valet({3, 0}, kExtraValetRace);
  auto plain_enemy = Enemy({4, 2});
  auto extra_enemy = Enemy({5, 2}, kExtraEnemyRace);
  answer_ = [](const turn::npc_call_t&) { return -1; };
  Step();
  EXPECT_EQ(PhasesOf(plain_valet->serial), std::vector<std::int32_t>{1});
  EXPECT_EQ(PhasesOf(extra_valet->serial), (std::vector<std::int32_t>{1, 2}))
      << "entry 5 after the preparation";
  EXPECT_EQ(PhasesOf(plain_enemy->serial), std::vector<std::int32_t>{1});
  EXPECT_EQ(PhasesOf(extra_enemy->serial), (std::vector<std::int32_t>{1, 1}));
  auto modes_of = [this](std::int32_t serial) {
    std::vector<std::int32_t> modes;
    for (const auto& call : calls_)
      if (std::get<0>(call) == serial) modes.push_back(std::get<1>(call));
    return modes;
  };
  EXPECT_EQ(modes_of(plain_valet->serial), std::vector<std::int32_t>{0});
  EXPECT_EQ(modes_of(extra_valet->serial), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(modes_of(extra_enemy->serial), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(extra_valet->get_ai()->waited) << "the reset for the extra pass keeps `waited`";
}

TEST_F(TurnStepTest, AResumedTurnSkipsUnitsThatActedAndCountsTheWorldTurnAlone) {
  auto acted = Enemy({4, 2});
  auto idle = Valet({2, 0});
  auto fresh = Enemy({5, 3});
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
  EXPECT_EQ(system_->turn.step_count, before.step_count) << "the catching-up ends";
}

TEST_F(TurnStepTest, AnEntryWhoseRunGrewTheOrdersIsPlayedAgainWithTheOthersFirst) {
  auto first = Enemy({4, 2});
  auto second = Enemy({5, 3});
  // Each unit acts once: its first run appends an order and marks it acted.
  answer_ = [](const turn::npc_call_t& call) {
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

TEST_F(TurnStepTest, AnEntryThatKeepsGrowingIsCutAfterTheReplayCap) {
  auto enemy = Enemy({4, 2});
  // Never marked as acted, always appending: the entry would replay for ever.
  answer_ = [](const turn::npc_call_t& call) {
    call.orders.push_back(std::make_shared<act::turnend_t>(false, false));
    return 0;
  };
  const act::orders_t orders = Step();
  const auto cap = static_cast<std::int64_t>(system_->units.size()) + turn::kEntryReplayMargin;
  // Entries (1, 2) and (2, 2) each run once and replay `cap` times.
  EXPECT_EQ(static_cast<std::int64_t>(PhasesOf(enemy->serial).size()), 2 * (cap + 1));
  EXPECT_TRUE(TurnEnd(orders).world_counted);
}

TEST_F(TurnStepTest, InterruptsRunFirstAndTheQueueIsFreed) {
  auto interrupter = Enemy({4, 2}, kInterruptRace);
  auto plain = Enemy({5, 3});
  system_->interrupts = std::make_unique<std::deque<std::int32_t>>(
      std::deque<std::int32_t>{plain->serial, interrupter->serial, 0x2fffffff});
  Step();
  ASSERT_FALSE(calls_.empty());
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
  velkor::data::latest_result().result = 1;
  const act::orders_t orders = Step();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(orders.back()->kind(), "turnend");
}

TEST_F(TurnStepTest, TheTurnScopeClosesWhenTheTurnIsLeftByAnException) {
  Enemy({4, 2});
  answer_ = [](const turn::npc_call_t&) -> std::int32_t { throw std::runtime_error("runner"); };
  const auto before = system_->turn;
  player_->get_pc()->command = 7;
  EXPECT_THROW(Step(), std::runtime_error);
  EXPECT_EQ(system_->turn.player_turns, before.player_turns + 1);
  EXPECT_EQ(system_->turn.turn_count, before.turn_count + 1);
  EXPECT_EQ(player_->get_pc()->command, 0u);
}

class TurnReactionTest : public TurnStepTest {
 protected:
  void SetUp() override {
    TurnStepTest::SetUp();
    // A skill the reactor uses on itself: the facing stays, whatever stands around.
    self_skill_ = rules_test::Effect(0x13000001, 1, 0, 0x10);
    turn::turn_services().run_skill_use = [this](act::orders_t&, unit::unit_t& unit,
                                                 velkor::battle::logic::use_context_t& use,
                                                 velkor::battle::logic::use_flags_t, std::int32_t, bool) {
      used_.push_back(unit.serial);
      EXPECT_EQ(use.skill, &self_skill_);
      if (on_use_) on_use_(unit);
    };
  }
  void Queue(const std::shared_ptr<unit::unit_t>& reactor) {
    system_->reactions.push_back({reactor, reactor, 1, &self_skill_, 0});
  }

  velkor::info::skillinf_t self_skill_{};
  std::vector<std::int32_t> used_;
  std::function<void(unit::unit_t&)> on_use_;
};

TEST_F(TurnReactionTest, OnlyTheFirstReactionToTheCommandIsCarriedOut) {
  auto first = Enemy({4, 2});
  auto second = Enemy({5, 3});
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
    if (call.unit.serial == actor->serial && !queued) {
      queued = true;
      Queue(a);
      Queue(b);
    }
    return 0;
  };
  on_use_ = [&](unit::unit_t& unit) {
    if (unit.serial == b->serial && used_.size() == 2) Queue(actor);
  };
  Step();
  EXPECT_EQ(used_, (std::vector<std::int32_t>{a->serial, b->serial, actor->serial}));
}

TEST_F(TurnReactionTest, CheckReactionKeepsOrDropsTheSkill) {
  auto reactor = Enemy({4, 2});
  auto target = Enemy({5, 3});
  reactor->dir = 3;
  EXPECT_EQ(turn::check_reaction(*reactor, *reactor, &self_skill_, true),
            (std::pair<const velkor::info::skillinf_t*, std::int32_t>{&self_skill_, 3}));
  EXPECT_EQ(turn::check_reaction(*reactor, *target, nullptr, true).first, nullptr);
  target->set_hp(0.0, false, 30.0);
  EXPECT_EQ(turn::check_reaction(*reactor, *reactor, &self_skill_, true).first, &self_skill_);
  EXPECT_EQ(turn::check_reaction(*reactor, *target, &self_skill_, true).first, nullptr) << "a fallen target";
}

TEST(ReinforcementIntervalTest, TruncatesTheScaledIntervalAndHalvesItToAtLeastOne) {
  struct case_t {
    std::int32_t spawn_interval;
    float alert;
    float silence;
    bool halved;
    std::uint32_t expected;
  };
  const case_t cases[] = {
      {10, 0.0f, 0.0f, false, 10}, {10, 0.5f, 0.25f, false, 17}, {10, 0.1f, 0.2f, false, 13},
      {10, 0.0f, 0.0f, true, 5},   {1, 0.0f, 0.0f, true, 1},     {3, 0.0f, 0.0f, true, 1},
      {10, -1.0f, 0.0f, false, 1}, {10, -0.95f, 0.0f, true, 1},  {7, 0.9f, 0.0f, true, 6},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(velkor::battle::turn::reinforcement_interval(c.spawn_interval, c.alert, c.silence, c.halved),
              c.expected)
        << c.spawn_interval << " " << c.alert << " " << c.silence << " " << c.halved;
  }
}

}  // namespace
