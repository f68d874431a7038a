// The floor questions of the scripts: the starting floor and its game mode, the entry floor of
// a stage, terrain, floor names and the direction toward the player.
#include "battle/core/floor_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle_records/bt_text.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "data/sections/game_variables.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/log.h"

namespace {

using velkor::info::floorinf_t;

// Splits mode_word into the record's two halves: 0x00030004 gives floor_no 4 and floor_flags 3.
// The path has to be shorter than its field, because strncpy adds no terminator when the text
// fills it.
floorinf_t Floor(int32_t key, int32_t level, int32_t stage, uint32_t mode_word, const char* path = "") {
  auto record = game_tables::Zeroed<floorinf_t>();
  record.id = key;
  record.level = level;
  record.floor_id = stage;
  record.floor_no = static_cast<uint16_t>(mode_word & 0xFFFF);
  record.floor_flags = static_cast<uint16_t>(mode_word >> 16);
  std::strncpy(record.stage_path, path, sizeof record.stage_path);
  return record;
}

velkor::stratum::fieldinf_t Field(const char* name, uint32_t terrain) {
  auto record = game_tables::Zeroed<velkor::stratum::fieldinf_t>();
  std::strncpy(record.name, name, sizeof record.name);
  record.terrain = terrain;
  return record;
}

class FloorInfoTest : public battle_test::BattleSystemTest {
 protected:
  // Starts each test from a reset game mode. Stage 0x25000001 has two floors, 1001 and 1002, which
  // lets the tests tell a floor from the entry floor of its stage. The field with the empty name
  // stands for floors without a path.
  void SetUp() override {
    BattleSystemTest::SetUp();
    saved_logging_ = loggingEnabled;
    velkor::battle::reset_game_mode_state();
    Write<floorinf_t>("btFloor", {
                                     Floor(1001, 3, 0x25000001, 0x00000001),
                                     Floor(1002, 4, 0x25000001, 0x02000002),
                                     Floor(1003, 5, 0x12345678, 0),
                                     Floor(2001, 7, 0x25100009, 0x00030004),
                                     Floor(2002, 8, 0x25100008, 0, "stage\\st01"),
                                     Floor(2003, 9, 0x25000008, 0),
                                 });
    Write<velkor::stratum::fieldinf_t>("btField", {Field("stage\\st01", 7), Field("", 1)});
  }
  // Undoes SetUp in reverse, with the base fixture last. The logging switch is global and LogOf
  // leaves it on, so it is put back here.
  void TearDown() override {
    velkor::battle::reset_game_mode_state();
    loggingEnabled = saved_logging_;
    BattleSystemTest::TearDown();
  }
  // Loads the text tables before writing into them, then replaces or adds one text of the group.
  static void Text(int32_t group, int32_t id, const char* text) {
    load_bt_text();
    get_bt_text_group(group)[id] = velkor::make_basic_string(text);
  }
  template <class Call>
  static std::string LogOf(Call call) {
    loggingEnabled = 1;
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }

  int saved_logging_ = 0;
};

TEST_F(FloorInfoTest, InitFloorSetsTheGameModeAndMakesTheFloorCurrent) {
  // The result is the floor's stage. The floor itself ends up in game variables: 18 holds its
  // level, 7 its key and 6 its two halves joined again, flags in the upper 16 bits.
  EXPECT_EQ(velkor::battle::init_floor(1002, 0, 5, false), 0x25000001);
  EXPECT_EQ(velkor::battle::game_mode_state().mode, 0);
  EXPECT_EQ(velkor::battle::game_mode_state().maze_rank, 0);
  EXPECT_EQ(velkor::data::get_signed(18), 4);
  EXPECT_EQ(velkor::data::get_signed(7), 1002);
  EXPECT_EQ(velkor::data::get_signed(6), 0x02000002);

  EXPECT_EQ(velkor::battle::init_floor(2001, 1, 0, false), 0x25100009);
  EXPECT_EQ(velkor::battle::game_mode_state().mode, 1);
  EXPECT_EQ(velkor::battle::game_mode_state().maze_rank, 2);
  EXPECT_EQ(velkor::data::get_signed(6), 0x00030004) << "kind 3 inside a special dungeon stays kind 3";
  EXPECT_EQ(velkor::battle::init_floor(0x25100009, 1, 0, false), 0x25100009) << "a stage id: its entry floor";
  EXPECT_EQ(velkor::data::get_signed(7), 2001);

  // A failed lookup returns 0 and also resets the mode 1 and rank 2 left by the call before,
  // although mode 1 was asked for again. The log prints the id as unsigned hex, so -2 below reads
  // fffffffe.
  std::string log = LogOf([] { EXPECT_EQ(velkor::battle::init_floor(0x7d0abc, 1, 0, false), 0); });
  EXPECT_EQ(log, "battle\\btSystem(-1): error: floor not found. 7d0abc\r\n");
  EXPECT_EQ(velkor::battle::game_mode_state().mode, 0);
  EXPECT_EQ(velkor::battle::game_mode_state().maze_rank, 0);
  log = LogOf([] { EXPECT_EQ(velkor::battle::init_floor(-2, 0, 0, false), 0); });
  EXPECT_EQ(log, "battle\\btSystem(-1): error: floor not found. fffffffe\r\n");
}

TEST_F(FloorInfoTest, EntryFloorAndTerrain) {
  struct Case {
    int32_t id, entry;
  } entries[] = {{1002, 1001}, {1001, 1001}, {0x25000001, 1001}, {1003, 0}, {5, 0}, {0x25000002, 0}};
  // A floor key and a stage id both lead to the stage's entry floor. Unknown ids give 0, and so
  // does floor 1003, which exists but has 0x12345678 as its stage.
  for (const Case& c : entries) EXPECT_EQ(velkor::battle::find_entry_floor(c.id), c.entry) << c.id;

  EXPECT_EQ(velkor::battle::get_terrain_id(2003), 0x25000008) << "no derived terrain for this stage";
  EXPECT_EQ(velkor::battle::get_terrain_id(2002), 7) << "the terrain of the stage's field";
  // An empty path finds the field with the empty name, whose terrain is 1.
  EXPECT_EQ(velkor::battle::get_terrain_id(2001), 1) << "no path: the default field";
  EXPECT_EQ(velkor::battle::get_terrain_id(9999), 0);
  EXPECT_EQ(velkor::battle::system_t::get_terrain(*velkor::info::find_floorinf(2002)).field.terrain, 7u);
}

TEST_F(FloorInfoTest, FloorNamesUseTheirFormatsOnlyWhenTheyFit) {
  Text(1, 0x25000001, "Cave");
  Text(1, 0x25100009, "Keep");
  Text(0, 123, "<%s>");
  Text(0, 119, "%s-%d");
  Text(0, 121, "%s B%dF");
  // Floor 1002 has flags 0x0200, so the plain stage name is returned and text 123 is left unused.
  EXPECT_EQ(std::string(velkor::battle::get_floor_name(1002).c_str()), "Cave") << "flag 0x100 clear";
  EXPECT_EQ(std::string(velkor::battle::get_floor_name(2001).c_str()), "Keep");
  EXPECT_EQ(std::string(velkor::battle::get_floor_name(2003).c_str()), "") << "no name text";
  EXPECT_EQ(std::string(velkor::battle::get_floor_name(4242).c_str()), "");

  // The upper halves are 0x0100 and 0x4100. Bit 0x100 asks for the format in text 123, and bit
  // 0x4000 turns that off again.
  Write<floorinf_t>("btFloor", {Floor(1, 1, 0x25000001, 0x01000000), Floor(2, 1, 0x25000001, 0x41000000)});
  // The texts are entered again after the table is rewritten, so the checks below do not rely on
  // earlier ones surviving it.
  Text(1, 0x25000001, "Cave");
  Text(0, 123, "<%s>");
  EXPECT_EQ(std::string(velkor::battle::get_floor_name(1).c_str()), "<Cave>");
  EXPECT_EQ(std::string(velkor::battle::get_floor_name(2).c_str()), "Cave") << "flag 0x4000 set";
  // This format would read the name as a number. It is rejected before use: the plain name comes
  // back and a warning is logged.
  Text(0, 123, "%d floors");
  std::string log = LogOf([] { EXPECT_EQ(std::string(velkor::battle::get_floor_name(1).c_str()), "Cave"); });
  EXPECT_EQ(log, "battle\\btSystem(-1): warning: floor name format not used. %d floors\r\n");

  Text(0, 119, "%s-%d");
  Text(0, 121, "%s B%dF");
  EXPECT_EQ(std::string(velkor::battle::get_floor_name_ex(1).c_str()), "Cave-0") << "fewer than 7 ints: kind 0";
  // Variable 6 holds the kind in its upper half and the floor number in its lower half: kind 2 and
  // number 5. The text is 119 plus the kind for the kinds tested here, so this one uses 121.
  velkor::data::set_ivalue(6, 0x00020005);
  EXPECT_EQ(std::string(velkor::battle::get_floor_name_ex(1).c_str()), "Cave B5F") << "the current floor's kind";
  velkor::data::set_ivalue(6, 0x00030005);
  EXPECT_EQ(std::string(velkor::battle::get_floor_name_ex(1).c_str()), "Cave") << "text 122 is empty";
  // The order of the conversions matters too: the name comes first and the number second, so "%d
  // %s" does not fit.
  Text(0, 122, "%d %s");
  log = LogOf([] { EXPECT_EQ(std::string(velkor::battle::get_floor_name_ex(1).c_str()), "Cave"); });
  EXPECT_EQ(log, "battle\\btSystem(-1): warning: floor name format not used. %d %s\r\n");
}

TEST_F(FloorInfoTest, OppositeDirPointsTowardThePlayerCentre) {
  EXPECT_EQ(velkor::battle::opposite_dir(0, 0, 0), 4) << "no battle";
  Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(0x21000001), battle_test::UnitInfo(0x21000003, 3)});
  velkor::battle::system_t& system = StartBattle();
  EXPECT_EQ(velkor::battle::opposite_dir(0, 0, 0), 4) << "no player";
  auto player = battle_test::MakeUnit(&system, *velkor::info::find_unitinf(0x21000001), {3, 3}, *system.next_serial);
  // Bit 1 of the type is what makes this unit the player for the lookup; it also has to be in the
  // unit table.
  player->type |= 1;
  system.units[player->serial] = player;
  const velkor::battle::float_point_t centre = velkor::battle::rect_center(player->area);
  ASSERT_EQ(centre.x, 3.0f);
  // The point is moved by 2 on both axes before it is compared, so (1, 1) becomes (3, 3). No
  // direction exists there, hence -1.
  EXPECT_EQ(velkor::battle::opposite_dir(1, 1, 0), -1) << "at the player's own centre";
  EXPECT_EQ(velkor::battle::opposite_dir(0, 0, 0x21000003), -1) << "a 3-cell unit at (0, 0) is centred on (3, 3)";
  // A one-cell unit at (0, 0) is centred on (2, 2), and a step of +x and +z is direction 3.
  EXPECT_EQ(velkor::battle::opposite_dir(0, 0, 0x21000001), 3) << "from (2, 2) toward (3, 3)";
  // (1, -5) becomes (3, -3), so only z has to grow. The next two lines start from (3, 9) and (-3,
  // 3) and give 0 for falling z and 2 for growing x.
  EXPECT_EQ(velkor::battle::opposite_dir(1, -5, 0), 4) << "straight toward larger z";
  EXPECT_EQ(velkor::battle::opposite_dir(1, 7, 0), 0);
  EXPECT_EQ(velkor::battle::opposite_dir(-5, 1, 0), 2);
  EXPECT_EQ(velkor::battle::opposite_dir(static_cast<int32_t>(0x80000000u), 1, 0), -1) << "an invalid coordinate";
}

}  // namespace
