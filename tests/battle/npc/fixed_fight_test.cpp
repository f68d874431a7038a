// A fixed fight through the turn step with the NPC turns installed: the player, one companion
// and five enemies on two rooms joined by a corridor, 60 turns of fixed commands. Every race
// strikes the cell in front for a fixed amount through the rules engine. Fought twice from
// freshly read game data, it gives the same positions, facings, HP and orders turn by turn; the
// enemies move, and both sides land hits. The trace is kept as a golden file, so every process
// fights the same fight. After a deliberate change of the NPC turns, write the trace anew with
//   MARROWEN_FIXED_FIGHT_OUT=tests/fixtures/battle/fixed_fight.txt
//   build-test/bin/test_battle --gtest_filter='FixedFightTest.*'
// (the variable set for the run, from the source root), and read the difference before
// committing it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "battle/logic/context/use_context.h"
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
#include "tests/battle_records/range_writer.h"
#include "tests/support/fixture_file.h"

namespace fixed_fight_test {

using namespace velkor::battle;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kValetRace = 0x21000301;
constexpr std::int32_t kEnemyRace = 0x21000221;
constexpr std::int32_t kBite = 0x10000c01;
constexpr std::int32_t kStrike = 0x10000c02;
constexpr std::int32_t kFront = 0x22000300;  // range: the cell in front
const float kNoPointer = std::numeric_limits<float>::quiet_NaN();

// A standard attack the AI may use on the cell in front: the head record, and its effect record
// that strikes for a fixed amount ignoring defence. The effect's hit check, which also lets the AI
// weigh it, misses one strike in twenty.
std::vector<velkor::info::skillinf_t> FixedStrike(std::int32_t id, float amount) {
  constexpr std::uint8_t kAiUsable = 0x20;
  constexpr std::uint8_t kStandard = 0x80;
  constexpr std::uint8_t kHitCheck = 0x10;
  auto head = rules_test::Effect(id, 0, 0, kAiUsable | kStandard);
  head.attack_id = kFront;
  auto effect = rules_test::Effect(id | 0x800000, 2, 0, kStandard, kHitCheck);
  effect.attack_id = kFront;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&effect);
  bytes[32] = 0x10 | 0x80;  // the fixed addend, no defence
  bytes[41] = 5;            // the miss percent
  effect.factors[0] = 1.0f;
  effect.factors[1] = amount;
  effect.factors[2] = 1.0f;  // the power: the amount as it is
  const std::int32_t no_attribute = -1;
  std::memcpy(bytes + 68, &no_attribute, 4);
  return {head, effect};
}

// A race whose only mastered skill, from level 0 on, is its standard attack.
velkor::info::masterinf_t Mastery(std::int32_t race, std::int32_t skill) {
  auto master = game_tables::Zeroed<velkor::info::masterinf_t>();
  master.id = race;
  master.entries[0] = {skill, 0, 100, 100.0f};
  return master;
}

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
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace, 1, 150.0f),
                                              battle_test::UnitInfo(kValetRace),
                                              battle_test::UnitInfo(kEnemyRace)});
    Write<velkor::info::masterinf_t>("btMaster", {Mastery(kPlayerRace, kStrike), Mastery(kValetRace, kStrike),
                                                  Mastery(kEnemyRace, kBite)});
    std::vector<velkor::info::skillinf_t> skills = FixedStrike(kBite, 4.0f);
    for (const auto& record : FixedStrike(kStrike, 6.0f)) skills.push_back(record);
    Write<velkor::info::skillinf_t>("btSkill", skills);
    WriteFile("data/btRange.dat", battle_test::RangeWriter().entry(kFront, 1, 0, {{0, -1}, {1, -1}}).bytes());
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

  struct fight_t {
    std::vector<std::string> trace;
    // Strikes that landed, by the striker's side.
    std::int32_t player_hits = 0;
    std::int32_t companion_hits = 0;
    std::int32_t enemy_hits = 0;
    std::int32_t enemies_left = 0;
    double player_hp = 0.0;
  };

  // A fresh battle on the fight's floor from freshly read game data, with the turn and the
  // NPCs' turns installed, as a new process would start it.
  system_t& StartFightOnTheFloor() {
    Reload();
    system_t& system = StartBattle();
    LoadFloor(kFloor);
    velkor::data::latest_result().result = -1;
    turn::install_turn_services({});
    npc::install_npc_turns();
    return system;
  }

  // One fight from a fresh battle: a line per turn with every unit's place, facing and HP and
  // the kinds of the turn's orders, an action with its user, targets and their hit levels.
  // Each fight starts from freshly read game data, as a new process would.
  fight_t Fight() {
    system_t& system = StartFightOnTheFloor();
    // Every unit is placed where the placement test lets it stand, so no two share a cell.
    const auto free = [&system](grid_point_t cell, std::int32_t race) {
      EXPECT_TRUE(system.can_enter(cell, race, 1, 1, false)) << cell.x << ',' << cell.z << " is taken";
      return cell;
    };
    auto player = AddPlayer(kPlayerRace, free({2, 2}, kPlayerRace), 150.0);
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
    // stops the player's step, as it stops the step command: the player strikes an enemy there,
    // and waits and turns back before the companion.
    fight_t fight;
    std::int32_t direction = 2;
    const velkor::info::skillinf_t* strike = velkor::info::find_skillinf(kStrike);
    for (std::int32_t turn = 0; turn < 60; ++turn) {
      if (player->area.x0 >= 14) direction = 6;
      if (player->area.x0 <= 1) direction = 2;
      const bool blocked = logic::resolve_player_step(*player, direction, kNoPointer) < 0;
      const bool attack = blocked && EnemyAhead(system, *player, direction);
      const bool wait = !attack && (turn % 7 == 6 || blocked);
      system.companions_pending = true;
      system.enemies_pending = true;
      logic::use_context_t context(strike, 0, {}, 0);
      if (attack) player->dir = direction;
      const act::orders_t orders = turn::step_turn(*player,
                                                   attack ? logic::single_use(*player, context)
                                                   : wait ? logic::stay(*player, &direction)
                                                          : logic::step_move(*player, &direction),
                                                   false, false);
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
      for (const auto& order : orders) {
        if (!order) continue;
        line << ' ' << order->kind();
        const auto* action = dynamic_cast<const act::action_t*>(order.get());
        if (action == nullptr) continue;
        line << '(' << (action->user.serial & 0xff);
        for (const act::subject_t& subject : action->subjects) {
          line << '>' << (subject.serial & 0xff) << ':' << subject.hit_level;
          if (subject.hit_level < 2) continue;
          std::int32_t& hits = action->user.serial == player->serial   ? fight.player_hits
                               : action->user.serial == valet->serial ? fight.companion_hits
                                                                      : fight.enemy_hits;
          ++hits;
        }
        line << ')';
      }
      fight.trace.push_back(line.str());
      if (blocked && !attack) direction = direction == 2 ? 6 : 2;
      if (player->get_raw_hp() < 1.0) {
        ADD_FAILURE() << "the player fell on turn " << turn << ": the commands would go on for nobody";
        break;
      }
    }
    for (const auto& [serial, unit] : system.units) fight.enemies_left += (unit->type & 0x100) != 0 ? 1 : 0;
    fight.player_hp = player->get_raw_hp();
    EndBattle();
    return fight;
  }

  // A living enemy on the cell in front along row 2.
  static bool EnemyAhead(const system_t& system, const unit::unit_t& player, std::int32_t direction) {
    const std::int32_t x = player.area.x0 + (direction == 2 ? 1 : -1);
    for (const auto& [serial, unit] : system.units)
      if ((unit->type & 0x100) != 0 && unit->get_raw_hp() > 0 && unit->area.x0 == x &&
          unit->area.z0 == player.area.z0)
        return true;
    return false;
  }

  turn::turn_services_t saved_services_;
  velkor::data::latest_result_t saved_result_;
  std::unique_ptr<velkor::data::reserves_t> saved_records_;
};

TEST_F(FixedFightTest, TheSameCommandsGiveTheSameFightTwice) {
  const fight_t fight = Fight();
  const std::vector<std::string>& first = fight.trace;
  const std::vector<std::string> second = Fight().trace;
  ASSERT_EQ(first.size(), 60u);
  for (std::size_t turn = 0; turn < first.size(); ++turn) EXPECT_EQ(first[turn], second[turn]);
  // The enemies out of sight patrol or wander: the floor is not the same at the end.
  EXPECT_NE(first.front().substr(first.front().find(' ')), first.back().substr(first.back().find(' ')));
  // A real fight: the enemies reach the party and strike, the companion strikes what it reaches
  // beside the player, and enemies fall.
  EXPECT_GT(fight.enemy_hits, 0);
  EXPECT_GT(fight.companion_hits, 0);
  EXPECT_GT(fight.player_hits, 0);
  EXPECT_LT(fight.player_hp, 150.0);
  EXPECT_LT(fight.enemies_left, 5);

  std::string text;
  for (const std::string& line : first) text += line + '\n';
  if (const char* out = std::getenv("MARROWEN_FIXED_FIGHT_OUT")) std::ofstream(out, std::ios::binary) << text;
  // Another process fought the same fight.
  EXPECT_EQ(text, test_support::FixtureBytes("battle/fixed_fight.txt"));
}

// An enemy aims where the units stand when it chooses, not where they stood as the turn began:
// the player steps east within the turn, beside one enemy and away from another.
TEST_F(FixedFightTest, EnemiesStrikeThePlayerWhereItSteppedThisTurn) {
  system_t& system = StartFightOnTheFloor();
  auto player = AddPlayer(kPlayerRace, {2, 2}, 150.0);
  auto beside_new = rules_test::AddEnemy(system, kEnemyRace, {4, 2});
  auto beside_old = rules_test::AddEnemy(system, kEnemyRace, {1, 1});
  for (const auto& enemy : {beside_new, beside_old}) {
    enemy->type = 0x100;
    enemy->set_hp(30.0, false, 30.0);
  }
  system.player_cache.reset();

  std::int32_t direction = 2;
  ASSERT_GE(logic::resolve_player_step(*player, direction, kNoPointer), 0);
  system.companions_pending = true;
  system.enemies_pending = true;
  const act::orders_t orders = turn::step_turn(*player, logic::step_move(*player, &direction), false, false);
  ASSERT_EQ(player->area.x0, 3);
  ASSERT_EQ(player->area.z0, 2);

  std::set<std::int32_t> strikers;
  for (const auto& order : orders) {
    const auto* action = dynamic_cast<const act::action_t*>(order.get());
    if (action == nullptr) continue;
    for (const act::subject_t& subject : action->subjects)
      if (subject.serial == player->serial) strikers.insert(action->user.serial);
  }
  EXPECT_EQ(strikers, std::set<std::int32_t>{beside_new->serial});
  EndBattle();
}

}  // namespace fixed_fight_test
