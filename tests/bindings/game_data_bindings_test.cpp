// The numbered-variable and maze-rank bindings as a script calls them.
#include "bindings/game_data_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "battle_records/bt_text.h"
#include "battle_records/game_mode_state.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/party/valet_records.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

namespace data = velkor::data;

class GameDataBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    ClearStores();
    StartWithBindings();
  }
  void TearDown() override {
    ClearStores();
    ScriptHostTest::TearDown();
  }
  // Empties the three kinds of numbered variables and the game mode, which are global and so are
  // cleared both before and after a test. The bag, the companions and the name texts are not
  // covered; tests that fill them clear them on their own.
  static void ClearStores() {
    data::ivalue_section() = {};
    data::fvalue_section() = {};
    data::svalue_section() = {};
    velkor::battle::reset_game_mode_state();
  }
};

// An absent argument is reported as '[no object]' and an explicit nil as 'nil'. A trailing nil
// therefore counts as a surplus argument, as the third one of DAT_SetString shows.
TEST_F(GameDataBindings, ArgumentsAreCheckedInOrderWithTheBindingsName) {
  ExpectArgumentErrors({
      {"DAT_GetSigned()", "error in function 'DAT_GetSigned'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"DAT_GetUnsigned('x')", "error in function 'DAT_GetUnsigned'.\n     argument #1 is 'string'; 'number' expected.\n"},
      {"DAT_SetSigned(1)", "error in function 'DAT_SetSigned'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"DAT_SetUnsigned(1, nil)", "error in function 'DAT_SetUnsigned'.\n     argument #2 is 'nil'; 'number' expected.\n"},
      {"DAT_GetReal(1, 2)", "error in function 'DAT_GetReal'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"DAT_SetReal(true, 1)", "error in function 'DAT_SetReal'.\n     argument #1 is 'boolean'; 'number' expected.\n"},
      {"DAT_GetString({})", "error in function 'DAT_GetString'.\n     argument #1 is 'table'; 'number' expected.\n"},
      {"DAT_SetString(1, {})", "error in function 'DAT_SetString'.\n     argument #2 is 'table'; 'string' expected.\n"},
      {"DAT_SetString(1, 'a', nil)", "error in function 'DAT_SetString'.\n     argument #3 is 'nil'; '[no object]' expected.\n"},
      {"DAT_IsMazeLike(nil)", "error in function 'DAT_IsMazeLike'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
      {"DAT_GetMazeRank(0)", "error in function 'DAT_GetMazeRank'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
  EXPECT_EQ(data::get_signed(1), 0) << "a failed check stores nothing";
}

TEST_F(GameDataBindings, ScriptsAndEngineShareTheNumberedVariables) {
  // Numbers are cut toward zero, 7.9 to 7 and -3.5 to -3, and a numeric string works as an index.
  // The assertion stops the test on a script error, since the rows below read what is stored here.
  ASSERT_EQ(Run("DAT_SetSigned(5, 7.9) DAT_SetSigned('6', -3.5) DAT_SetUnsigned(7, 4294967295)"
                " DAT_SetReal(2, 0.25) DAT_SetString(3, 'abc') DAT_SetString(4, 12)"),
            "");
  EXPECT_EQ(data::get_signed(5), 7);
  EXPECT_EQ(data::get_signed(6), -3);
  // Signed and unsigned access share one 32-bit store: 4294967295 is 2^32 - 1, whose bits read as
  // -1 when signed.
  EXPECT_EQ(data::get_signed(7), -1);
  EXPECT_EQ(data::get_real(2), 0.25);
  EXPECT_EQ(std::string(data::get_svalue(3).c_str()), "abc");
  // The same in the other direction, from engine to script: -2 reads as 2^32 - 2 = 4294967294 when
  // unsigned.
  data::set_ivalue(9, -2);
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"DAT_GetSigned(5)", "7"},
      {"DAT_GetSigned(7)", "-1"},
      {"DAT_GetUnsigned(7)", "4294967295"},
      {"DAT_GetUnsigned(9)", "4294967294"},
      {"DAT_GetSigned(5.9)", "7"},            // truncated index
      {"DAT_GetSigned(-1)", "0"},             // beyond every list
      {"DAT_GetSigned(0/0)", "0"},
      {"DAT_GetSigned(1000)", "0"},
      {"DAT_GetReal(2)", "0.25"},
      {"DAT_GetReal(99)", "0"},
      {"DAT_GetString(3)", "abc"},
      {"DAT_GetString(4)", "12"},
      {"DAT_GetString(99) == ''", "true"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;

  // Indexes 3 and 4 are the only strings set, so clearing them leaves nothing but empty entries at
  // the end, and the size drops to 0.
  Run("DAT_SetString(3, nil) DAT_SetString(4, '') DAT_SetSigned(5, 0)");
  EXPECT_EQ(data::svalues().size(), 0u) << "nil and empty both clear, and the store is trimmed";
  EXPECT_EQ(data::get_signed(5), 0);
}

TEST_F(GameDataBindings, HugeIndexesStoreNothingAndSayWhy) {
  // Clearing the log first ties the message found below to these calls. The stores are empty at
  // this point too, so a size of 0 afterwards shows that none was stretched toward the requested
  // index.
  ClearLog();
  EXPECT_EQ(Run("DAT_SetSigned(1048576, 1) DAT_SetReal(4294967294, 1) DAT_SetString(2^31, 'x')"), "");
  EXPECT_EQ(data::ivalues().size(), 0u);
  EXPECT_EQ(data::fvalues().size(), 0u);
  EXPECT_EQ(data::svalues().size(), 0u);
  EXPECT_NE(LogText().find("DAT_SetSigned: variable index 1048576 is too large; nothing stored"), std::string::npos)
      << LogText();
}

TEST_F(GameDataBindings, MazeRankFollowsTheGameMode) {
  EXPECT_EQ(Eval("DAT_IsMazeLike()"), "false");
  EXPECT_EQ(Eval("DAT_GetMazeRank()"), "0");
  // The second argument is what comes back as the maze rank. The answers before this call rest on
  // the game mode reset in SetUp.
  velkor::battle::set_game_mode_state(1, 3, 0, false);
  EXPECT_EQ(Eval("DAT_IsMazeLike()"), "true");
  EXPECT_EQ(Eval("DAT_GetMazeRank()"), "3");
}

TEST_F(GameDataBindings, SelectedItemBindingsCountFromOne) {
  velkor::data::item_t potion;
  potion.id = 0x06000001;
  potion.stack_count = 2;
  data::bag().clear();
  // Three equal records of two pieces each make six pieces in all. Positions 1 to 3 can thus be
  // selected and 4 cannot; -1 is accepted as well, while 0 is refused.
  data::bag().modify() = {potion, potion, potion};
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"DAT_SelectItem(1)", "true"},       {"DAT_GetSelectItemGroup()", "1"},
      {"DAT_SelectItem(-1)", "true"},      {"DAT_SelectItem(0)", "false"},
      {"DAT_GetSelectItemGroup()", "0"},   {"DAT_SelectItem(4)", "false"},
      {"DAT_EraseItem2(100, 1)", "false"},
  };
  // The order of the rows matters, because DAT_GetSelectItemGroup reports on the selection that
  // the rows before it left behind.
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  EXPECT_EQ(Eval("DAT_EraseItem2(0x06000001, 3)"), "true");
  // Taking 3 of the 6 pieces uses up one record of two and one piece of another, so records of 2
  // and 1 remain.
  EXPECT_EQ(data::bag().records().size(), 2u);
  EXPECT_EQ(Run("DAT_SelectItem('x')"),
            "test:1: error in function 'DAT_SelectItem'.\n     argument #1 is 'string'; 'number' expected.\n");
  // This line is reached even when a check above fails, because EXPECT carries on. An ASSERT would
  // return early and leave the potions to the next test.
  data::bag().clear();
}

TEST_F(GameDataBindings, PlayerProgressAndEnteredPlayers) {
  EXPECT_EQ(Run("BTL_EnterPlayer(10) BTL_SetPlayerExp(0)"), "");
  EXPECT_EQ(Eval("BTL_IsExistPlayer(10)"), "true");
  EXPECT_EQ(Eval("BTL_IsExistPlayer(11)"), "false");
  EXPECT_EQ(Eval("BTL_GetPlayerLevel()"), "1");
  // Race 0 stands for nobody and is never alive, whereas a race that has no HP entry counts as
  // having full HP.
  EXPECT_EQ(Eval("_BTL_IsValetAlive(0)"), "false");
  EXPECT_EQ(Eval("_BTL_IsValetAlive(99)"), "true") << "no sub-record: full HP";
  EXPECT_EQ(Run("_BTL_ResetStatus(1)"),
            "test:1: error in function '_BTL_ResetStatus'.\n     argument #1 is 'number'; 'boolean' expected.\n");
  // Leaving tests the removal and also takes player 10 out of the data again.
  Run("BTL_LeavePlayer(10)");
  EXPECT_EQ(Eval("BTL_IsExistPlayer(10)"), "false");
}

TEST_F(GameDataBindings, CompanionsJoinAndLeaveTheActiveSet) {
  data::valets_section() = {};
  data::active_valets_section() = {};
  data::valet_record_t fox;
  fox.unit_id = 20;
  // The record is put into the store by hand because this fixture writes no unit table, and
  // BTL_AddValet needs unit information, as the race 77 case below shows.
  data::valets_section().modify()[20] = fox;
  data::active_valets_section().modify().insert(21);  // a race without a companion
  EXPECT_EQ(Eval("BTL_SetValetActive(20, true)"), "true");
  EXPECT_EQ(Eval("BTL_SetValetActive(21, true)"), "false");
  EXPECT_EQ(Eval("BTL_SetValetActive(0, true)"), "false");
  // Race 21 was in the set from the start, so this also shows that an active mark without a
  // companion behind it is removed, not merely refused.
  EXPECT_EQ(data::active_valets(), (std::set<int32_t>{20})) << "the race without a companion left the set";
  EXPECT_EQ(Eval("BTL_SetValetActive(20, false)"), "true");
  EXPECT_TRUE(data::active_valets().empty());
  EXPECT_EQ(Run("BTL_SetValetActive(20)"),
            "test:1: error in function 'BTL_SetValetActive'.\n     argument #2 is '[no object]'; 'boolean' expected.\n");
  // Race 0, a value that is no number and a race without unit information join nobody.
  EXPECT_EQ(Eval("select('#', BTL_AddValet(0)) .. tostring(BTL_AddValet('x')) .. tostring(select(2, BTL_AddValet(77)))"),
            "20false");
  // The text above joins three answers: "2" is the number of results for race 0, "0" the first
  // result for 'x', and "false" the second result for race 77. The failed join must not leave an
  // empty record behind either.
  EXPECT_EQ(data::valets().count(77), 0u);
  data::valets_section() = {};
  data::active_valets_section() = {};
}

TEST_F(GameDataBindings, NamesAreTheTextOfGroupOneOrEmpty) {
  // The index operator creates the entry, so just this id has a name; the id after it has none and
  // reads as an empty string.
  get_bt_text_group(1)[0x21000005] = velkor::make_basic_string("Fox");
  EXPECT_EQ(Eval("DAT_ToName(0x21000005)"), "Fox");
  EXPECT_EQ(Eval("DAT_ToName(0x21000006) == ''"), "true");
  data::bag().modify().clear();
  EXPECT_EQ(Eval("_DAT_GetEquipName(7, 10, true, false) == ''"), "true") << "nothing worn";
  EXPECT_EQ(Run("_DAT_GetEquipName(7, 10, true)"),
            "test:1: error in function '_DAT_GetEquipName'.\n     argument #4 is '[no object]'; 'boolean' expected.\n");
  // Removes the name added above, since the text groups are shared with other tests.
  reset_bt_text();
}

}  // namespace
