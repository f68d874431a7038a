// A hundred turn ends of a player, two companions and three enemies from fixed seeds give the
// same HP, conditions, accumulators and orders every time.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/upkeep/npc_upkeep.h"
#include "battle/logic/upkeep/player_upkeep.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle/logic/upkeep/upkeep_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using upkeep_test::kPlayerRace;

// Plays the same hundred turns twice from one seed and compares them as text, then once more from
// another seed. Run builds the battle from nothing, lets the player's turn end, the companions and
// the enemies add to one order list per turn, and writes state and orders into one line through
// Describe. Whatever outlives a battle, such as the event stamp and the remembered TP, has to be
// reset at the start of Run, or the second run would start from the first one's leftovers.
constexpr std::int32_t kDormancy = 0x24000019;
constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kSleepy = 0x21000a00;

class UpkeepDeterminismTest : public upkeep_test::UpkeepTest {
 protected:
  void SetUp() override {
    upkeep_test::UpkeepTest::SetUp();
    Write<velkor::info::conditioninf_t>("btCondition",
                                        {rules_test::Condition(kPoison), rules_test::Condition(kDormancy)});
    Write("btPassive",
          std::vector{game_tables::Passive(kPoison, 22, kPoison, -1.0f, -1.0f),
                      game_tables::Passive(kDormancy, 99), game_tables::Passive(kSleepy, 84, 0, 0.0f, 0.3f)});
  }

  // Condition ids are written in the order the unit returns them, so a change of order counts as a
  // difference too. Doubles use the stream's default of six significant digits.
  static void Describe(std::ostringstream& out, const unit::unit_t& unit) {
    out << unit.serial << ':' << unit.get_raw_hp() << '/' << unit.general << '[';
    for (std::int32_t id : unit.get_condition_ids()) out << id << ' ';
    out << "] ";
  }

  // Every turn's state and orders, one line a turn.
  std::vector<std::string> Run(std::uint32_t seed) {
    // Also forgets the remembered TP. The first run ends below 25, so without this the next run's
    // opening TP would count as a rise and clear the step accumulator.
    EndAnyBattle();
    act::event_serial() = 0;
    system_t& system = StartBattle();
    // The party in room 1, the enemies unseen in room 2, away from its doorways in column 4.
    LoadFloor({"1111.2222", "1111.2222", "1111.2222", "1111.2222"});
    auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
    unit::set_player_tp(25);
    std::vector<std::shared_ptr<battle_test::TestUnit>> companions;
    std::vector<std::shared_ptr<battle_test::TestUnit>> enemies;
    for (std::uint32_t n = 0; n < 2; ++n) {
      companions.push_back(Companion({1 + static_cast<std::int32_t>(n), 0}, n + 1));
      companions.back()->raw_hp = 40.0;
      companions.back()->add_condition(*velkor::info::find_conditioninf(kPoison), 5.0 + n);
    }
    for (const grid_point_t cell : {grid_point_t{6, 3}, grid_point_t{8, 1}, grid_point_t{7, 0}}) {
      auto enemy = Place(cell, 0x0100);
      // Each enemy gets its own first seed, so they do not all draw the same numbers. The product
      // below may exceed 32 bits; unsigned arithmetic wraps, which gives the same seed every time.
      enemy->seed0 = seed + static_cast<std::uint32_t>(enemies.size());
      enemy->seed1 = seed * 7u + 1u;
      // The last one never sleeps and dies of its poison.
      if (enemies.size() < 2)
        enemy->AddPassivesOf(kSleepy);
      else
        enemy->raw_hp = 20.0;
      enemy->add_condition(*velkor::info::find_conditioninf(kPoison), 40.0);
      enemies.push_back(enemy);
    }
    std::vector<std::string> turns;
    for (int turn = 0; turn < 100; ++turn) {
      act::orders_t orders = logic::run_player_turn_end(system);
      for (auto& companion : companions) logic::upkeep_valet(*companion, orders, nullptr, true);
      for (auto& enemy : enemies)
        if (enemy->get_raw_hp() >= 1.0) logic::upkeep_enemy(*enemy, orders, nullptr);
      std::ostringstream line;
      line << unit::get_player_raw_tp() << ' ' << system.tp_step_accumulator << ' ';
      Describe(line, *player);
      for (const auto& unit : companions) Describe(line, *unit);
      for (const auto& unit : enemies) Describe(line, *unit);
      for (const auto& order : orders) {
        line << order->kind();
        for (std::int32_t serial : order->serials()) line << ',' << serial;
        line << ' ';
      }
      turns.push_back(line.str());
    }
    return turns;
  }
};

TEST_F(UpkeepDeterminismTest, AHundredTurnEndsRepeatExactly) {
  const std::vector<std::string> first = Run(0x2545F491u);
  const std::vector<std::string> second = Run(0x2545F491u);
  // Checked before the loop, which would compare nothing if the run were empty.
  ASSERT_EQ(first.size(), 100u);
  for (std::size_t turn = 0; turn < first.size(); ++turn)
    EXPECT_EQ(first[turn], second[turn]) << "turn " << turn;
  // The run exercised what it should: TP fell, enemies fell asleep, poison hurt and killed.
  std::string all;
  // Two runs in which nothing happens would also be equal, so the joined text is searched for the
  // events that matter. Describe prints ids in decimal, hence std::to_string for the dormancy.
  for (const std::string& line : first) all += line + '\n';
  EXPECT_NE(all.find("change_tp"), std::string::npos);
  EXPECT_NE(all.find(std::to_string(kDormancy)), std::string::npos);
  EXPECT_NE(all.find("pop_hp"), std::string::npos);
  EXPECT_NE(all.find("dead_anime"), std::string::npos);
  EXPECT_NE(Run(0x13579BDFu), first) << "another seed sleeps at other turns";
}

}  // namespace
