// The battle query bindings as a script calls them: a floor's stage id, number, level and boss
// floor over a small floor table; the running battle's grid, enemies, time stop and player; and
// the answers every query gives without a battle.
#include "bindings/battle_query_bindings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "battle_records/bt_config.h"
#include "tests/bindings/battle_binding_test.h"
#include "tests/bindings/sample_first_floor.h"
#include "tests/bindings/player_record.h"
#include "tests/support/fld_file.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace battle = velkor::battle;

// Asks the query bindings about floors, the running battle and its player, and compares the
// answers with a small table or with the system itself. Floor queries need no battle, only the
// table of six records built here; the fixture unloads that table and the configuration around
// each test so that its own file is read. The other queries run on a sample floor with three
// enemies, whose state the tests change directly between two calls. The last part follows a
// preload request to the command that the recording view notes.
velkor::info::floorinf_t Floor(std::int32_t key, std::int32_t level, std::int32_t stage, std::uint16_t number,
                               std::uint16_t kind) {
  velkor::info::floorinf_t record;
  // Fields not set below must be 0, as the record is written to a file byte by byte.
  std::memset(&record, 0, sizeof record);
  record.id = key;
  record.level = level;
  record.floor_id = stage;
  record.floor_no = number;
  record.floor_flags = kind;
  return record;
}

class BattleQueryFloors : public binding_test::BattleBindingTest {
 protected:
  void SetUp() override {
    BattleBindingTest::SetUp();
    // Stage 7 has its boss on its second floor, stage 9 none before stage 10 begins with one.
    program_.write("data/btFloor.dat",
                   test_support::FldFile(std::vector{
                       Floor(1001, 3, 0x25000007, 1, 0), Floor(1002, 4, 0x25000007, 2, 3),
                       Floor(1003, 5, 0x25000007, 3, 3), Floor(2001, 6, 0x25000009, 1, 0),
                       Floor(2002, 7, 0x25000009, 2, 1), Floor(3001, 8, 0x2500000A, 1, 3)}));
    // Drops what was loaded earlier, now that the new file is in place.
    Forget();
  }
  void TearDown() override {
    // Unloaded while the test's folder is still set up, so the next test doesn't find these six
    // floors.
    Forget();
    BattleBindingTest::TearDown();
  }
  static void Forget() {
    velkor::fld_table<velkor::info::floorinf_t>().unload();
    battle::config().reset();  // read from the test's folder with the floor table
  }
};

TEST_F(BattleQueryFloors, FloorQueriesReadTheRecordAKeyOrAStageIdFinds) {
  struct Row {
    // A boss floor is one of kind 3, sought from the given floor onwards within its stage. From
    // 1001 that is 1002, but 1003 finds itself. From 2001 the search passes 2002, of kind 1, and
    // stops before 3001, which belongs to another stage, so the answer is 0. For an unknown key
    // the floor number is the key itself, while stage, level and boss floor are 0.
    const char* expression;
    const char* result;
  } rows[] = {
      {"_BTL_GetStageID(1002) == 0x25000007", "true"},
      {"_BTL_GetStageID(0x2500000A) == 0x2500000A", "true"},
      {"_BTL_GetStageID(1500)", "0"},
      {"_BTL_GetStageID(0x25000042)", "0"},
      {"BTL_FindBossFloorSerial(1001)", "1002"},
      {"BTL_FindBossFloorSerial(0x25000007)", "1002"},
      {"BTL_FindBossFloorSerial(1003)", "1003"},
      {"BTL_FindBossFloorSerial(2001)", "0"},
      {"BTL_FindBossFloorSerial(2002)", "0"},
      {"BTL_FindBossFloorSerial(1500)", "0"},
      {"_BTL_GetFloorNo(1002)", "2"},
      {"_BTL_GetFloorNo(1500)", "1500"},
      {"_BTL_GetFloorNo(-7)", "-7"},
      {"_BTL_GetFloorLevel(2002)", "7"},
      {"_BTL_GetFloorLevel(1500)", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(BattleQueryFloors, ArgumentsAreCheckedWithTheBindingsName) {
  // The queries without parameters refuse an extra argument, so a script can't pass one unnoticed.
  ExpectArgumentErrors({
      {"_BTL_GetStageID()", "error in function '_BTL_GetStageID'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"BTL_FindBossFloorSerial('a')",
       "error in function 'BTL_FindBossFloorSerial'.\n     argument #1 is 'string'; 'number' expected.\n"},
      {"_BTL_GetFloorNo(1, 2)", "error in function '_BTL_GetFloorNo'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"BTL_GetEnemyCount(1)", "error in function 'BTL_GetEnemyCount'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"BTL_GetPlayerX(1)", "error in function 'BTL_GetPlayerX'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"BTL_PreLoad()", "error in function 'BTL_PreLoad'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
  });
}

class BattleQueries : public binding_test::SampleFirstFloorTest {
 protected:
  // The sample's first floor with three enemies of the floor's kinds.
  battle::system_t& StartSampleBattle() {
    StartSampleFirstFloor();
    // Needs the floor started above, because the enemies are drawn from that floor's kinds.
    EXPECT_EQ(Eval("_BTL_AddInitialEnemy(0, 3)"), "true");
    return System();
  }
};

TEST_F(BattleQueries, WithoutABattleEveryQueryGivesItsNeutralAnswer) {
  // Positions answer the lowest int and the direction -1, since 0 could be a real value.
  // select('#', ...) counts results, so "0" shows that BTL_PreLoad returns nothing at all, not
  // even nil.
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"BTL_IsAccelHungry()", "false"},  {"BTL_IsSnowFloor()", "false"},   {"BTL_IsRainFloor()", "false"},
      {"BTL_GetDeadTime()", "0"},        {"BTL_GetRoomSizeX()", "0"},      {"BTL_GetRoomSizeZ()", "0"},
      {"BTL_IsStayEnemy()", "false"},    {"BTL_GetEnemyCount()", "0"},     {"BTL_IsStopTheWorld()", "false"},
      {"BTL_GetPlayerX()", "-2147483648"}, {"BTL_GetPlayerZ()", "-2147483648"}, {"BTL_GetPlayerDir()", "-1"},
      {"select('#', BTL_PreLoad(0x21000101))", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(BattleQueries, ABattleWithoutAPlayerHasNoPlayerPosition) {
  // Made in C++ with a floor but no player, which separates "no player" from "no battle": the
  // position answers are the same, but BTL_IsStayEnemy is now true.
  battle::battle_process().start([] { return battle::make_system(true, false); });
  ASSERT_TRUE(battle::current_system()->create_random_stratum(8, 6, "", 2, false));
  EXPECT_EQ(Eval("BTL_GetPlayerX()"), "-2147483648");
  EXPECT_EQ(Eval("BTL_GetPlayerZ()"), "-2147483648");
  EXPECT_EQ(Eval("BTL_GetPlayerDir()"), "-1");
  EXPECT_EQ(Eval("BTL_GetEnemyCount()"), "0");
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "true") << "the first turn";
}

TEST_F(BattleQueries, TheRunningBattleTellsThePlayerTheGridAndTheEnemies) {
  battle::system_t& system = StartSampleBattle();
  EXPECT_EQ(Eval("BTL_GetPlayerX()"), "47") << "script coordinates come back as they went in";
  EXPECT_EQ(Eval("BTL_GetPlayerZ()"), "17");
  EXPECT_EQ(Eval("BTL_GetPlayerDir()"), "2");
  EXPECT_EQ(Eval("BTL_GetRoomSizeX()"), std::to_string(system.stratum->structure->width));
  EXPECT_EQ(Eval("BTL_GetRoomSizeZ()"), std::to_string(system.stratum->structure->height));
  // Guards the two comparisons above, which would also hold if both sides were 0.
  EXPECT_NE(Eval("BTL_GetRoomSizeX()"), "0");
  EXPECT_EQ(Eval("BTL_GetEnemyCount()"), "3") << "the companions are no enemies";
  EXPECT_EQ(Eval("BTL_IsStopTheWorld()"), "false");
  // The mere presence of this object means that time is stopped; its content plays no part in the
  // answer.
  system.conditions.stw = std::make_unique<battle::combined_flags_t::stw_t>();
  EXPECT_EQ(Eval("BTL_IsStopTheWorld()"), "true");
  system.conditions.stw.reset();
}

TEST_F(BattleQueries, EnemiesStayDuringTheFirstTurnThenWhileOneLives) {
  battle::system_t& system = StartSampleBattle();
  // Turns 1 and 2 both answer true, but for different reasons: the first because of the turn
  // alone, the second because enemies are alive.
  system.turn.turn_count = 1;
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "true");
  system.turn.turn_count = 2;
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "true");
  // A low type byte of 0 picks out the enemies. They are brought to 0 hit points but stay in the
  // unit list, so the two queries below disagree: none is alive, yet three are counted.
  for (const auto& [serial, unit] : system.units)
    if ((unit->type & 1) == 0 && (unit->type & 0xFF) == 0) unit->set_hp(0.0, false, 0.0);
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "false") << "every enemy is down";
  EXPECT_EQ(Eval("BTL_GetEnemyCount()"), "3") << "fallen enemies still count until they leave the map";
  system.turn.turn_count = 1;
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "true") << "the first turn answers before the enemies are asked";
}

TEST_F(BattleQueries, TheFloorsWeatherAndTheTimeLeftAreReadFromTheBattle) {
  battle::system_t& system = StartSampleBattle();
  EXPECT_EQ(Eval("BTL_GetDeadTime()"), "0") << "no limit set";
  // Sky 1 is rain and sky 2 is snow; 0 and 3 are neither. Hunger depends on flag bit 0x04 alone:
  // 0xFB has all the other bits set and gives false, while 0xFF gives true whatever the sky.
  struct Row {
    std::uint8_t sky;
    std::uint8_t flags;
    const char* hungry;
    const char* snow;
    const char* rain;
  } rows[] = {
      {0, 0x00, "false", "false", "false"}, {1, 0x00, "false", "false", "true"},
      {2, 0x04, "true", "true", "false"},   {3, 0xFB, "false", "false", "false"},
      {0, 0xFF, "true", "false", "false"},
  };
  for (const Row& row : rows) {
    system.weather = {row.sky, row.flags};
    const std::string label = "sky " + std::to_string(row.sky) + " flags " + std::to_string(row.flags);
    EXPECT_EQ(Eval("BTL_IsAccelHungry()"), row.hungry) << label;
    EXPECT_EQ(Eval("BTL_IsSnowFloor()"), row.snow) << label;
    EXPECT_EQ(Eval("BTL_IsRainFloor()"), row.rain) << label;
  }
  // A finite limit is passed on with its fraction. Infinity becomes 0, so a script sees the same
  // answer as with no limit.
  system.dead_time = 12.5;
  EXPECT_EQ(Eval("BTL_GetDeadTime()"), "12.5");
  system.dead_time = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Eval("BTL_GetDeadTime()"), "0") << "an endless limit is none";
}

class BattlePreLoad : public binding_test::BattleBindingTest {
 protected:
  void TearDown() override {
    BattleBindingTest::TearDown();
    // The table holds this test's two records and must not be found by the next one.
    velkor::fld_table<velkor::info::unitinf_t>().unload();
  }
};

TEST_F(BattlePreLoad, TheRecordsFigureIsLoadedOrTheRecordItselfWhenItNamesNone) {
  velkor::info::unitinf_t named = binding_test::PlayerRecord(0x21000101);
  named.price_word = 0x21000050;  // a unit record's figure
  velkor::info::unitinf_t unnamed = binding_test::PlayerRecord(0x21000140);
  // This value names no figure, so the record's own id, 0x21000140, is loaded in its place.
  unnamed.price_word = 0x21FFFFFF;
  program_.write("data/btUnit.dat", test_support::FldFile(std::vector{named, unnamed}));
  // An earlier table would hide the file just written.
  velkor::fld_table<velkor::info::unitinf_t>().unload();
  battle::battle_process().start([] { return battle::make_system(true, false); });
  auto& view = static_cast<velkor::Interface::recording_view_t&>(*battle::current_system()->view);

  // Three calls but two preloads: 0x21000101 leads to its figure 0x21000050, 0x21000140 to itself,
  // and 0x21000999 has no record and is passed over without an error.
  Run("BTL_PreLoad(0x21000101) BTL_PreLoad(0x21000140) BTL_PreLoad(0x21000999)");
  std::vector<std::vector<double>> loaded;
  for (const auto& command : view.play_log)
    if (command.operation == "preload_puppets") loaded.push_back(command.numbers);
  EXPECT_EQ(loaded, (std::vector<std::vector<double>>{{0x21000050}, {0x21000140}})) << "no record: nothing";
}

}  // namespace
