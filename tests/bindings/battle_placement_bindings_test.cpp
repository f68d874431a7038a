// The player placement binding as a script calls it: its argument checks, the correction of
// the player id and the placement on a running battle's floor.
#include "bindings/battle_placement_bindings.h"

#include <gtest/gtest.h>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/bindings/player_record.h"
#include "tests/script/script_test_host.h"
#include "tests/support/fld_file.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace battle = velkor::battle;
namespace data = velkor::data;

// Places the player through _BTL_SetPlayer and reads the result from the battle's system and from
// the game variables. A call first checks its arguments, then corrects the player id in variable 0
// against the entered players, and only then needs a battle. The fixture writes a one-unit table
// and forgets loaded data before and after each test. StartBattle makes the battle directly in
// C++, so these tests don't depend on the binding that makes one.
constexpr std::int32_t kPlayer = 0x21000001;

using binding_test::PlayerRecord;

class BattlePlacementBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    program_.write("data/btUnit.dat", test_support::FldFile(std::vector{PlayerRecord(kPlayer)}));
    // Comes after the file is written, so that the next lookup in the unit table reads it.
    ForgetGameData();
    StartWithBindings();
  }
  void TearDown() override {
    // The battle is released before the table is unloaded, so no live unit is left when its
    // records go.
    battle::battle_process().release_body();
    ForgetGameData();
    ScriptHostTest::TearDown();
  }
  // The unit table is read again from this test's folder; the variables start empty.
  static void ForgetGameData() {
    velkor::fld_table<velkor::info::unitinf_t>().unload();
    data::ivalue_section() = {};
    data::entered_players_section().modify().clear();
  }
  battle::system_t& StartBattle() {
    // The process gets a function that makes the system and owns the result; the reference
    // returned below is valid until the body is released.
    battle::battle_process().start([] { return battle::make_system(true, false); });
    battle::system_t& system = *battle::current_system();
    EXPECT_TRUE(system.create_random_stratum(8, 6, "", 2, false));
    return system;
  }
};

TEST_F(BattlePlacementBindings, ArgumentsAreCheckedWithTheBindingsName) {
  data::entered_players_section().modify().insert(kPlayer);
  // 5 is not an entered id and would be corrected by an accepted call, so finding it unchanged
  // proves that the check comes first.
  data::set_ivalue(0, 5);
  ExpectArgumentErrors({
      {"_BTL_SetPlayer(1, 2)", "error in function '_BTL_SetPlayer'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
      {"_BTL_SetPlayer(1, 2, 3, 4)", "error in function '_BTL_SetPlayer'.\n     argument #4 is 'number'; '[no object]' expected.\n"},
      {"_BTL_SetPlayer({}, 2, 3)", "error in function '_BTL_SetPlayer'.\n     argument #1 is 'table'; 'number' expected.\n"},
      {"_BTL_SetPlayer(1, true, 3)", "error in function '_BTL_SetPlayer'.\n     argument #2 is 'boolean'; 'number' expected.\n"},
  });
  EXPECT_EQ(data::get_signed(0), 5) << "a refused call corrects nothing";
}

TEST_F(BattlePlacementBindings, ThePlayerIdIsCorrectedToAnEnteredOneEvenWithoutABattle) {
  struct Case {
    std::vector<std::int32_t> entered;
    std::int32_t variable;
    std::int32_t corrected;
  };
  // With nobody entered the id becomes 0. An id that was not entered, 9, becomes the smallest
  // entered one, 0x21000003. An entered id stays, even if it is not the smallest.
  const Case cases[] = {
      {{}, 9, 0},
      {{0x21000007, 0x21000003}, 9, 0x21000003},
      {{0x21000007, 0x21000003}, 0x21000007, 0x21000007},
  };
  for (const Case& c : cases) {
    data::entered_players_section().modify() = std::set<std::int32_t>(c.entered.begin(), c.entered.end());
    data::set_ivalue(0, c.variable);
    EXPECT_EQ(Eval("_BTL_SetPlayer(1, 1, 4)"), "false");
    EXPECT_EQ(data::get_signed(0), c.corrected) << c.variable;
  }
}

TEST_F(BattlePlacementBindings, ThePlayerStandsTwoCellsFurtherOnTheGrid) {
  data::entered_players_section().modify().insert(kPlayer);
  // Not an entered id: the placement works only because it is corrected to kPlayer first.
  data::set_ivalue(0, 0x21000099);
  EXPECT_EQ(Eval("_BTL_SetPlayer(1, 2, 6)"), "false") << "no battle";
  battle::system_t& system = StartBattle();
  // Any value but -1 will do; it lets the check below see that the placement wrote the variable.
  data::set_ivalue(22, 1);
  EXPECT_EQ(Eval("_BTL_SetPlayer(1, 2, 6)"), "true");
  auto player = system.get_player();
  ASSERT_TRUE(player);
  // Both coordinates are moved by two cells: 1 becomes 3 and 2 becomes 4. The direction is taken
  // as given.
  EXPECT_EQ(player->area.x0, 3);
  EXPECT_EQ(player->area.z0, 4);
  EXPECT_EQ(player->dir, 6);
  EXPECT_EQ(data::get_signed(22), -1) << "the party was settled";

  // The lowest int marks an invalid coordinate. It is not moved by two but replaced by the middle
  // of the room, while 0 still becomes 2. The direction -1 ends as 4.
  EXPECT_EQ(Eval("_BTL_SetPlayer(-2147483648, 0, -1)"), "true");
  player = system.get_player();
  const battle::grid_rect_t room = system.stratum->structure->rooms.at(0);
  EXPECT_EQ(player->area.x0, room.x0 + (room.x1 - room.x0) / 2) << "the invalid coordinate is kept and drawn";
  EXPECT_EQ(player->area.z0, 2);
  EXPECT_EQ(player->dir, 4);
  // The second placement replaced the first player instead of adding another unit.
  EXPECT_EQ(system.units.size(), 1u);
}

}  // namespace
