// A fixed fight through the turn step with the NPC turns installed: the player, one companion
// and five enemies on two rooms joined by a corridor, 60 turns of fixed commands. Fought twice
// from freshly read game data, it gives the same positions, facings, HP and orders turn by turn,
// and the enemies do move. The trace is kept as a golden file, so every process fights the same
// fight. After a deliberate change of the NPC turns, write the trace anew with
//   MARROWEN_FIXED_FIGHT_OUT=tests/fixtures/battle/fixed_fight.txt
//   build-test/bin/test_battle --gtest_filter='FixedFightTest.*'
// (the variable set for the run, from the source root), and read the difference before
// committing it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle/logic/grid_step_tests.h"
#include "battle/npc/npc_turn.h"
#include "battle/turn/player_commands.h"
#include "battle/turn/turn_services.h"
#include "battle/turn/turn_step.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"
#include "data/sections/latest_result.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/fixture_file.h"

namespace fixed_fight_test {

using namespace velkor::battle;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kValetRace = 0x21000301;
constexpr std::int32_t kEnemyRace = 0x21000221;
const float kNoPointer = std::numeric_limits<float>::quiet_NaN();

// Room 1 on the left, room 2 on the right, the corridor on row 2 between them.
const std::vector<std::string> kFloor = {
    "111111#####22222",  //
    "111111#####22222",  //
    "111111.....22222",  //
    "111111#####22222",  //
    "111111#####22222",  //
};

class FixedFightTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kValetRace),
                                    battle_test::UnitInfo(kEnemyRace)});
    saved_services_ = turn::turn_services();
    saved_result_ = velkor::data::latest_result();
    saved_records_ = velkor::data::make_reserves();
    std::swap(saved_records_->records, velkor::data::reserves().records);
  }
  void TearDown() override {
    std::swap(saved_records_->records, velkor::data::reserves().records);
    velkor::data::latest_result() = saved_result_;
    turn::install_turn_services(saved_services_);
    rules_test::RulesTest::TearDown();
  }

  // One fight from a fresh battle: a line per turn with every unit's place, facing and HP and
  // the kinds of the turn's orders.
  // Each fight starts from freshly read game data, as a new process would.
  std::vector<std::string> Fight() {
    Reload();
    system_t& system = StartBattle();
    LoadFloor(kFloor);
    velkor::data::latest_result().result = -1;
    turn::install_turn_services({});
    npc::install_npc_turns();
    // Every unit is placed where the placement test lets it stand, so no two share a cell.
    const auto free = [&system](grid_point_t cell, std::int32_t race) {
      EXPECT_TRUE(system.can_enter(cell, race, 1, 1, false)) << cell.x << ',' << cell.z << " is taken";
      return cell;
    };
    auto player = AddPlayer(kPlayerRace, free({2, 2}, kPlayerRace), 50.0);
    auto valet = rules_test::AddValet(system, kValetRace, free({1, 2}, kValetRace));
    valet->set_hp(30.0, false, 30.0);
    system.valet_order[{0, false}] = valet;
    system.valet_key_by_serial[valet->serial] = {0, false};
    for (const grid_point_t cell : {grid_point_t{4, 0}, grid_point_t{12, 1}, grid_point_t{14, 3},
                                    grid_point_t{8, 2}, grid_point_t{13, 4}}) {
      auto enemy = rules_test::AddEnemy(system, kEnemyRace, free(cell, kEnemyRace));
      enemy->type = 0x100;
      enemy->set_hp(30.0, false, 30.0);
    }
    system.player_cache.reset();

    // Along row 2 from wall to wall through the corridor, waiting every seventh turn. A unit ahead
    // stops the player's step, as it stops the step command: the player waits and turns back.
    std::vector<std::string> trace;
    std::int32_t direction = 2;
    for (std::int32_t turn = 0; turn < 60; ++turn) {
      if (player->area.x0 >= 14) direction = 6;
      if (player->area.x0 <= 1) direction = 2;
      const bool blocked = logic::resolve_player_step(*player, direction, kNoPointer) < 0;
      const bool wait = turn % 7 == 6 || blocked;
      system.companions_pending = true;
      system.enemies_pending = true;
      const act::orders_t orders = turn::step_turn(
          *player, wait ? logic::stay(*player, &direction) : logic::step_move(*player, &direction), false,
          false);
      std::ostringstream line;
      line << turn << ':';
      std::set<std::pair<std::int32_t, std::int32_t>> taken;
      for (const auto& [serial, unit] : system.units) {
        line << ' ' << (serial & 0xff) << '@' << unit->area.x0 << ',' << unit->area.z0 << '/' << unit->dir
             << '/' << unit->get_raw_hp();
        if (unit->get_raw_hp() > 0) {
          EXPECT_TRUE(taken.insert({unit->area.x0, unit->area.z0}).second)
              << "turn " << turn << ": two units on " << unit->area.x0 << ',' << unit->area.z0;
        }
      }
      line << " |";
      for (const auto& order : orders)
        if (order) line << ' ' << order->kind();
      trace.push_back(line.str());
      if (blocked) direction = direction == 2 ? 6 : 2;
    }
    EndBattle();
    return trace;
  }

  turn::turn_services_t saved_services_;
  velkor::data::latest_result_t saved_result_;
  std::unique_ptr<velkor::data::reserves_t> saved_records_;
};

TEST_F(FixedFightTest, TheSameCommandsGiveTheSameFightTwice) {
  const std::vector<std::string> first = Fight();
  const std::vector<std::string> second = Fight();
  ASSERT_EQ(first.size(), 60u);
  for (std::size_t turn = 0; turn < first.size(); ++turn) EXPECT_EQ(first[turn], second[turn]);
  // The enemies out of sight patrol or wander: the floor is not the same at the end.
  EXPECT_NE(first.front().substr(first.front().find(' ')), first.back().substr(first.back().find(' ')));

  std::string text;
  for (const std::string& line : first) text += line + '\n';
  if (const char* out = std::getenv("MARROWEN_FIXED_FIGHT_OUT")) std::ofstream(out, std::ios::binary) << text;
  // Another process fought the same fight.
  EXPECT_EQ(text, test_support::FixtureBytes("battle/fixed_fight.txt"));
}

}  // namespace fixed_fight_test
