// An enemy's turn on a drawn floor: blind wandering, the timid unit's last skill attempt, the
// reserved boss that never moves, the patrol of one step and the back step every third turn;
// and the dispatch that raises the sequence number and releases the step tactics.
#include "battle/npc/enemy_turn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders.h"
#include "battle/core/system.h"
#include "battle/npc/npc_turn.h"
#include "battle/npc/step_tactics.h"
#include "battle/turn/step_movement.h"
#include "battle/turn/turn_services.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace enemy_turn_test {

using namespace velkor::battle;
using npc::kBackStepMessage;
using npc::kBackStepSkill;
using npc::kSideStepCondition;
using npc::run_enemy_turn;
using velkor::info::skillinf_t;
using velkor::info::unitinf_t;

// The enemy races below differ in their passive records, except the short patrol race, which
// differs in one byte of its unit record. The plain enemy race has neither, so it serves as the
// comparison.
constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kEnemyRace = 0x21000210;
constexpr std::int32_t kBlindRace = 0x21000211;
constexpr std::int32_t kTimidRace = 0x21000212;
constexpr std::int32_t kShortPatrolRace = 0x21000213;
constexpr std::int32_t kBackStepRace = 0x21000214;
constexpr std::int32_t kSideStepRace = 0x21000215;
// The enemy side's word of a unit that is no boss, and of a boss.
constexpr std::int32_t kEnemySide = 0x100;
// Contains the bit of the plain enemy side, 0x100, plus 0x200.
constexpr std::int32_t kBossSide = 0x300;

// Room 1 (index 0) is x 0..6, z 0..4; the corridor leaves it at (7, 0) towards the east.
const std::vector<std::string> kFloor = {
    "1111111.....",  //
    "1111111#####",  //
    "1111111#####",  //
    "1111111#####",  //
    "1111111#####",  //
};

// Replaces the whole byte at the offset instead of adding bits to it, and does not check the
// offset, which must lie inside the record.
unitinf_t RaceWith(std::int32_t id, std::size_t offset, std::uint8_t bits) {
  unitinf_t record = battle_test::UnitInfo(id);
  reinterpret_cast<std::uint8_t*>(&record)[offset] = bits;
  return record;
}

// The back-step action: performed even without a target.
skillinf_t BackStepRecord() {
  skillinf_t record = rules_test::Effect(kBackStepSkill, 0);
  record.flags_87 = 0x40;
  return record;
}

// Builds a small game in a fixed order: tables are written and read, the battle starts, the floor
// is loaded, then the player is placed. Tests add units with Enemy and run a turn through Turn,
// which appends to the shared orders_; Moves and LogLines then pick out the kinds of order a test
// cares about.
class EnemyTurnTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kEnemyRace),
                                battle_test::UnitInfo(kBlindRace), battle_test::UnitInfo(kTimidRace),
                                RaceWith(kShortPatrolRace, 0x48, 0x01), battle_test::UnitInfo(kBackStepRace),
                                battle_test::UnitInfo(kSideStepRace)});
    // The first argument names the owner of the passive. The last row belongs to the side-step
    // condition, not to a race, so a unit has that passive through the condition.
    Write<velkor::info::passiveinf_t>(
        "btPassive",
        {game_tables::Passive(kBlindRace, 29), game_tables::Passive(kTimidRace, 52, 0),
         game_tables::Passive(kBackStepRace, 158, 0, 1.0f),
         game_tables::Passive(kSideStepRace, 157, 0, 1.0f), game_tables::Passive(kSideStepCondition, 99)});
    Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kSideStepCondition)});
    // The flag is read here, so a derived fixture must set it before it calls this SetUp.
    if (with_back_step_record_) Write<skillinf_t>("btSkill", {BackStepRecord()});
    // Has to follow the table writes and precede the battle: it ends with the Reload that reads
    // them all.
    WriteTexts();
    system_ = &StartBattle();
    LoadFloor(kFloor);
    saved_records_ = velkor::data::make_reserves();
    // Only the records are exchanged; the reserves object itself stays in place. TearDown swaps
    // again, so records a test added end up in saved_records_ and are freed with the fixture.
    std::swap(saved_records_->records, velkor::data::reserves().records);
    // The sequence number outlives a test and the dispatch raises it, so it is put back in
    // TearDown.
    saved_serial_ = act::event_serial();
    // The east end of the corridor, out of sight of units in the room. Tests that need a foe
    // nearby overwrite the player's area.
    player_ = AddPlayer(kPlayerRace, {11, 0}, 50.0);
  }
  void TearDown() override {
    std::swap(saved_records_->records, velkor::data::reserves().records);
    act::event_serial() = saved_serial_;
    rules_test::RulesTest::TearDown();
  }
  void WriteTexts() {
    velkor::tree_object_writer_t texts;
    texts.put_string("2");
    {
      // The inner block ends the life of the nested writer before finish() is called on the outer
      // one.
      auto messages = velkor::tree_object_writer_t::open_nested(texts);
      messages.put_string(std::to_string(kBackStepMessage).c_str());
      messages.put_string("<unit> jumps back");
    }
    WriteFile("data/btText.dat", texts.finish());
    Reload();
  }

  // Directions as the tests use them: 0 north, 2 east, 4 south, 6 west, 7 north-west, with z
  // growing southwards. The default therefore faces south.
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell, std::int32_t race = kEnemyRace,
                                            std::int32_t side = kEnemySide, std::int32_t dir = 4) {
    auto enemy = rules_test::AddEnemy(*system_, race, cell);
    enemy->type = side;
    enemy->dir = dir;
    enemy->set_hp(30.0, false, 30.0);
    return enemy;
  }

  struct call_args_t {
    std::int32_t mode = 0;
    std::int32_t phase = 2;
    bool first_pass = true;
    bool may_move = true;
  };
  // Does not clear orders_, so a test that counts orders over several turns must clear them
  // between calls.
  std::int32_t Turn(unit::unit_t& unit, call_args_t args) {
    return run_enemy_turn({orders_, action_, unit, args.mode, player_.get(), args.phase, args.first_pass,
                           args.may_move, false});
  }
  // A separate overload because GCC and Clang reject {} as a default argument here: the member
  // initializers of call_args_t are not usable until the enclosing class is complete.
  std::int32_t Turn(unit::unit_t& unit) { return Turn(unit, {}); }

  // The pointers look into orders_ and dangle once it is cleared. An empty order is skipped, since
  // dynamic_cast of null gives null.
  std::vector<const act::move_t*> Moves() const {
    std::vector<const act::move_t*> moves;
    for (const auto& order : orders_)
      if (const auto* move = dynamic_cast<const act::move_t*>(order.get())) moves.push_back(move);
    return moves;
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const auto& order : orders_)
      if (const auto* log = dynamic_cast<const act::log_t*>(order.get()))
        lines.insert(lines.end(), log->lines.begin(), log->lines.end());
    return lines;
  }

  bool with_back_step_record_ = false;
  system_t* system_ = nullptr;
  std::shared_ptr<unit::player_unit_t> player_;
  act::orders_t orders_;
  std::shared_ptr<act::action_t> action_;
  std::unique_ptr<velkor::data::reserves_t> saved_records_;
  std::int64_t saved_serial_ = 0;
};

TEST_F(EnemyTurnTest, BlindEnemyWandersAheadWithoutStepReactions) {
  struct Case {
    const char* name;
    grid_point_t cell;
    std::int32_t dir;
    grid_point_t expected;
  };
  const Case cases[] = {
      {"corridor, facing east", {9, 0}, 2, {10, 0}},
      {"corridor, facing west", {9, 0}, 6, {8, 0}},
      {"room, facing south", {3, 2}, 4, {3, 3}},
      {"room, facing north-west", {3, 2}, 7, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orders_.clear();
    auto enemy = Enemy(c.cell, kBlindRace, kEnemySide, c.dir);
    EXPECT_EQ(Turn(*enemy), -1);
    EXPECT_EQ(enemy->area.x0, c.expected.x);
    EXPECT_EQ(enemy->area.z0, c.expected.z);
    EXPECT_EQ(Moves().size(), 1u);
    // Both flags still set after the turn show that neither step tactic was worked out for a blind
    // unit.
    EXPECT_TRUE(enemy->get_ai()->side_step.dirty);
    EXPECT_TRUE(enemy->get_ai()->back_step.dirty);
    // Cases share starting cells, (9, 0) twice and (3, 2) twice, so the unit must leave the floor
    // before the next one is placed.
    system_->units.erase(enemy->serial);
  }
}

TEST_F(EnemyTurnTest, BlindEnemyFacingAWallFollowsTheCorridorAwayFromWhereItCame) {
  // Facing north from row 0 points off the floor, so walking straight ahead is impossible.
  auto enemy = Enemy({9, 0}, kBlindRace, kEnemySide, 0);
  // Cell 10 is (10, 0), the eastern neighbour. With the way it came ruled out, the corridor leaves
  // only (8, 0).
  enemy->get_ai()->history = {10};
  EXPECT_EQ(Turn(*enemy), -1);
  EXPECT_EQ(enemy->area.x0, 8);
  EXPECT_EQ(Moves().size(), 1u);
}

TEST_F(EnemyTurnTest, TimidEnemyGivesNothingInPhaseOneAndKeepsAwayLater) {
  auto timid = Enemy({5, 2}, kTimidRace);
  // Areas are half open, x0, z0, x1, z1: this is the single cell (6, 2).
  player_->area = {6, 2, 7, 3};
  EXPECT_EQ(Turn(*timid, {.phase = 1}), 0);
  EXPECT_TRUE(orders_.empty());
  // In phase 2 it sees the player beside it and steps away instead of fighting.
  EXPECT_EQ(Turn(*timid), -1);
  ASSERT_EQ(Moves().size(), 1u);
  EXPECT_LT(timid->area.x0, 5);
}

TEST_F(EnemyTurnTest, BoldEnemyOutOfSightWaitsInPhaseOne) {
  auto enemy = Enemy({3, 2});
  EXPECT_EQ(Turn(*enemy, {.phase = 1}), 0);
  EXPECT_TRUE(Moves().empty());
  EXPECT_EQ(enemy->area.x0, 3);
}

TEST_F(EnemyTurnTest, ReservedBossNeverMovesAndIsPutBack) {
  player_->area = {6, 2, 7, 3};
  // The control case: a boss without a reservation steps towards the player, from x 3 to 4, so the
  // halt below comes from the record and not from the boss side.
  auto free_boss = Enemy({3, 2}, kEnemyRace, kBossSide);
  EXPECT_EQ(Turn(*free_boss), -1);
  EXPECT_EQ(free_boss->area.x0, 4);
  system_->units.erase(free_boss->serial);
  orders_.clear();

  auto boss = Enemy({3, 2}, kEnemyRace, kBossSide);
  // The record is tied to the boss by its serial, so the boss must exist first.
  velkor::data::reserves().records.emplace(
      3, std::make_unique<velkor::data::reserve_t<3>>(boss->serial, 1, 5, 1, 1));
  EXPECT_EQ(Turn(*boss), 0);
  EXPECT_TRUE(Moves().empty());
  EXPECT_EQ(boss->area.x0, 3);
  EXPECT_EQ(boss->area.z0, 2);
  // The far edge is checked too: the area must come back whole, one cell wide, not just its
  // corner.
  EXPECT_EQ(boss->area.x1, 4);
}

TEST_F(EnemyTurnTest, PatrolOfOneTakesOneStepAndEnds) {
  auto enemy = Enemy({3, 2}, kShortPatrolRace);
  logic::ai_t& ai = *enemy->get_ai();
  // Cell 7 is (7, 0), where the corridor leaves the room.
  ai.waypoints = {7};
  EXPECT_EQ(Turn(*enemy), -1);
  ASSERT_EQ(Moves().size(), 1u);
  // The larger of the two axis distances, so a diagonal step also counts as one.
  EXPECT_EQ(std::max(std::abs(enemy->area.x0 - 3), std::abs(enemy->area.z0 - 2)), 1);
  EXPECT_EQ(ai.patrol_count, 0);
  EXPECT_EQ(ai.goal_cell, logic::kNoCell);
  EXPECT_TRUE(ai.waypoints.empty());
  EXPECT_EQ(ai.roam_count, 1);

  // A plain race patrols 10 to 30 steps, towards a goal it keeps.
  auto walker = Enemy({3, 2});
  logic::ai_t& walker_ai = *walker->get_ai();
  EXPECT_EQ(Turn(*walker), -1);
  // One step has already been taken from the 10 to 30, which leaves 9 to 29. The absolute value
  // accepts a count of either sign.
  EXPECT_GE(std::abs(walker_ai.patrol_count), 9);
  EXPECT_LE(std::abs(walker_ai.patrol_count), 29);
  EXPECT_NE(walker_ai.goal_cell, logic::kNoCell);
}

TEST_F(EnemyTurnTest, SideStepChosenInPhaseOneIsTakenBesideTheFoeInPhaseTwo) {
  auto enemy = Enemy({3, 2}, kSideStepRace);
  player_->area = {4, 2, 5, 3};
  // Nothing is returned or moved yet; the choice is kept in the unit's AI state, which the phase 2
  // call below relies on.
  EXPECT_EQ(Turn(*enemy, {.mode = 1, .phase = 1}), 0);
  EXPECT_TRUE(Moves().empty());
  EXPECT_EQ(Turn(*enemy, {.mode = 1}), -1);
  ASSERT_EQ(Moves().size(), 1u);
  // Both stand on row 2, so leaving that row rules out a step straight east or west. The x check
  // that follows keeps the unit next to the foe at x 4.
  EXPECT_NE(enemy->area.z0, 2) << "a step aside, not towards or away";
  EXPECT_LE(std::abs(enemy->area.x0 - 4), 1);
  EXPECT_TRUE(enemy->has_condition(kSideStepCondition));
  EXPECT_EQ(enemy->get_ai()->pursuit_turns, 15);
}

// A timid unit with turns of flight left heads for the exit that is nearer to it than to the
// player; in a corridor it stops fleeing; with none left it does not flee.
TEST_F(EnemyTurnTest, TimidEnemyAfterATheftFleesToTheFarExit) {
  auto thief = Enemy({5, 1}, kTimidRace);
  player_->area = {3, 1, 4, 2};
  thief->get_ai()->flee_turns = 10;
  EXPECT_EQ(Turn(*thief), -1);
  // The exit at (7, 0) is two columns from the thief and four from the player, so it runs east,
  // and one of its ten turns is used up.
  EXPECT_EQ(thief->area.x0, 6);
  EXPECT_EQ(thief->get_ai()->flee_turns, 9);
  EXPECT_GE(thief->get_ai()->pursuit_turns, 1);

  orders_.clear();
  auto calm = Enemy({5, 3}, kTimidRace);
  player_->area = {3, 3, 4, 4};
  calm->get_ai()->flee_turns = 0;
  Turn(*calm);
  EXPECT_EQ(calm->get_ai()->flee_turns, 0) << "no turn of flight was counted down";

  orders_.clear();
  auto runner = Enemy({9, 0}, kTimidRace);
  runner->get_ai()->flee_turns = 10;
  player_->area = {8, 0, 9, 1};
  Turn(*runner);
  // Cleared outright from 10, not counted down to 9 as in the room.
  EXPECT_EQ(runner->get_ai()->flee_turns, 0);
}

class BackStepTest : public EnemyTurnTest {
 protected:
  void SetUp() override {
    // Passes the choice on before the base SetUp writes the tables; the other order would leave
    // the skill record out.
    with_back_step_record_ = with_record_;
    EnemyTurnTest::SetUp();
    player_->area = {4, 2, 5, 3};
  }
  // Clears the orders first, so the log lines read afterwards belong to this turn alone.
  std::int32_t TurnAt(unit::unit_t& unit, std::uint32_t turn) {
    system_->turn.turn_count = turn;
    orders_.clear();
    return Turn(unit, {.phase = 1});
  }

  bool with_record_ = true;
};

class BackStepWithoutRecordTest : public BackStepTest {
 protected:
  // Set in the constructor because GoogleTest calls SetUp only after construction.
  BackStepWithoutRecordTest() { with_record_ = false; }
};

TEST_F(BackStepTest, StepsBackAtMostEveryThirdTurnWithItsMessage) {
  auto enemy = Enemy({3, 2}, kBackStepRace);
  logic::ai_t& ai = *enemy->get_ai();
  ai.back_step_turn = 0;
  EXPECT_NE(TurnAt(*enemy, 5), 0);
  EXPECT_EQ(ai.back_step_turn, 5);
  // It was created facing south and now faces east, towards the player at (4, 2), while it jumps
  // away.
  EXPECT_EQ(enemy->dir, 2);
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("jumps back"), std::string::npos);

  // Turns 6 and 7 are one and two after the step on turn 5, too soon; turn 8 is three after and
  // allowed again.
  for (std::uint32_t turn : {6u, 7u}) {
    SCOPED_TRACE(turn);
    TurnAt(*enemy, turn);
    EXPECT_EQ(ai.back_step_turn, 5);
    EXPECT_TRUE(LogLines().empty());
  }
  EXPECT_NE(TurnAt(*enemy, 8), 0);
  EXPECT_EQ(ai.back_step_turn, 8);
}

TEST_F(BackStepWithoutRecordTest, NoBackStepIsMade) {
  auto enemy = Enemy({3, 2}, kBackStepRace);
  logic::ai_t& ai = *enemy->get_ai();
  // The same place and turn at which the step is made when the skill record exists, so the missing
  // record is the only difference.
  TurnAt(*enemy, 5);
  EXPECT_EQ(ai.back_step_turn, 0);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(EnemyTurnTest, DispatchRaisesTheSequenceNumberForEveryUnit) {
  auto enemy = Enemy({3, 2});
  const std::int64_t before = act::event_serial();
  npc::run_npc_turn({orders_, action_, *enemy, 0, player_.get(), 1, true, true, false});
  EXPECT_EQ(act::event_serial(), before + 1);
  // A player unit gets no NPC turn and the result is 0, yet the number still rises.
  EXPECT_EQ(npc::run_npc_turn({orders_, action_, *player_, 0, player_.get(), 1, true, true, false}), 0);
  EXPECT_EQ(act::event_serial(), before + 2);
}

TEST_F(EnemyTurnTest, DispatchReleasesBothTacticsOnlyAfterAResult) {
  auto enemy = Enemy({3, 2});
  // Held here for the whole test. The tactics refer to it weakly, so expired() can only mean that
  // the choice was released, not that the foe is gone.
  auto foe = Enemy({0, 0});
  logic::ai_t& ai = *enemy->get_ai();
  auto arm = [&](logic::bs_step_t& tactic, bool fresh) {
    tactic.dirty = false;
    tactic.data = std::make_unique<npc::side_step_data_t>();
    tactic.data->chosen = foe;
    tactic.data->chosen_now = fresh;
  };
  // Phase 1, out of sight: nothing done, so the side step's choice stays (the back step's is
  // taken by the step reaction whatever the result).
  arm(ai.side_step, false);
  arm(ai.back_step, true);
  EXPECT_EQ(npc::run_npc_turn({orders_, action_, *enemy, 0, player_.get(), 1, true, true, false}), 0);
  EXPECT_FALSE(ai.side_step.data->chosen.expired());
  EXPECT_TRUE(ai.back_step.data->chosen.expired());
  // A blind unit that moves: the older choice goes, the fresh one survives once.
  auto blind = Enemy({3, 3}, kBlindRace);
  logic::ai_t& blind_ai = *blind->get_ai();
  arm(blind_ai.side_step, false);
  arm(blind_ai.back_step, true);
  EXPECT_EQ(npc::run_npc_turn({orders_, action_, *blind, 0, player_.get(), 2, true, true, false}), -1);
  EXPECT_TRUE(blind_ai.side_step.data->chosen.expired());
  EXPECT_FALSE(blind_ai.back_step.data->chosen.expired());
  // The mark is spent: the back step is now in the state the side step was in before this call,
  // and a later turn with a result would release it.
  EXPECT_FALSE(blind_ai.back_step.data->chosen_now);
}

}  // namespace enemy_turn_test
