// The floor bindings as a script calls them: their argument checks and their answers without
// a floor or a battle.
#include "bindings/battle_floor_bindings.h"

#include <gtest/gtest.h>

#include "battle_records/game_mode_state.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "lua/script_variables.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Runs the floor bindings against global state instead of a running battle. The bindings read and
// write the game mode state, the numbered integer variables and the script variable Difficulty,
// and the tests check both the returned values and what is left in that state. The fixture clears
// the first two around each test, while Difficulty has to be restored by the test that changes it.
class BattleFloorBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    velkor::data::ivalue_section() = {};
    velkor::battle::reset_game_mode_state();
    StartWithBindings();
  }
  void TearDown() override {
    velkor::data::ivalue_section() = {};
    velkor::battle::reset_game_mode_state();
    ScriptHostTest::TearDown();
  }
};

TEST_F(BattleFloorBindings, ArgumentsAreCheckedWithTheBindingsName) {
  // Mode 3 is set first so that the check after the table can tell an untouched mode from one that
  // a refused _BTL_InitFloor call had overwritten with 0.
  velkor::battle::set_game_mode_state(3, 2, 9, false);
  ExpectArgumentErrors({
      {"_BTL_InitFloor(1, 0, 0)", "error in function '_BTL_InitFloor'.\n     argument #4 is '[no object]'; 'boolean' expected.\n"},
      {"_BTL_InitFloor(1, 0, 0, 1)", "error in function '_BTL_InitFloor'.\n     argument #4 is 'number'; 'boolean' expected.\n"},
      {"_Btl_GetOppositeDir(1, 2)", "error in function '_Btl_GetOppositeDir'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
      {"_BTL_GetFloorName(1, 2)", "error in function '_BTL_GetFloorName'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"_BTL_GetFloorNameEx('a')", "error in function '_BTL_GetFloorNameEx'.\n     argument #1 is 'string'; 'number' expected.\n"},
      {"BTL_FindEntryFloorSerial()", "error in function 'BTL_FindEntryFloorSerial'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_BTL_GetTerrain(true)", "error in function '_BTL_GetTerrain'.\n     argument #1 is 'boolean'; 'number' expected.\n"},
      {"_BTL_NextFloor(false, false, false)", "error in function '_BTL_NextFloor'.\n     argument #4 is '[no object]'; 'boolean' expected.\n"},
      {"_BTL_LoadStratum(0)", "error in function '_BTL_LoadStratum'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_BTL_LoadRawStratum(1, {}, false)", "error in function '_BTL_LoadRawStratum'.\n     argument #2 is 'table'; 'string' expected.\n"},
      {"BTL_GetDropInfName(0)", "error in function 'BTL_GetDropInfName'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
  EXPECT_EQ(velkor::battle::game_mode_state().mode, 3) << "a failed check sets no game mode";
}

// An explicit nil is accepted where a boolean is expected, unlike an argument left out, so these
// calls pass the argument checks and reach the lookups.
TEST_F(BattleFloorBindings, UnknownFloorsAndNoBattleGiveTheNeutralAnswers) {
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"_BTL_InitFloor(2147483632, 0, 0, nil)", "0"},
      {"_BTL_GetFloorName(2147483632)", ""},
      {"_BTL_GetFloorNameEx(2147483632)", ""},
      {"BTL_FindEntryFloorSerial(2147483632)", "0"},
      {"_BTL_GetTerrain(2147483632)", "0"},
      {"_Btl_GetOppositeDir(0, 0, 0)", "4"},
      {"_BTL_LoadStratum(nil)", "false"},
      {"_BTL_LoadRawStratum(1, nil, false)", "false"},
  };
  // The mode starts at 3 and the first row passes 0. The floor is unknown and the answer is 0, yet
  // the mode has changed by the end.
  velkor::battle::set_game_mode_state(3, 2, 9, false);
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  EXPECT_EQ(velkor::battle::game_mode_state().mode, 0) << "the game mode is set before the floor is looked up";
}

TEST_F(BattleFloorBindings, DropInfNameJoinsTheModeTableAndTheDifficultyTable) {
  // The mode and rank choose the first name and the difficulty chooses the second. Mode 1 gives
  // kaeraz1 at rank 1 and kaeraz2 at rank 3, while modes 0 and 2 share nml_dungeon. Difficulties
  // -1 and 1 both give easy.
  const struct {
    std::int32_t mode;
    std::int32_t rank;
    std::int32_t difficulty;
    const char* name;
  } cases[] = {
      {3, 2, -3, "droppedinf_kodoku1_t+droppedinf_veryeasy_t"},
      {1, 1, -1, "droppedinf_kaeraz1_t+droppedinf_easy_t"},
      {1, 3, 1, "droppedinf_kaeraz2_t+droppedinf_easy_t"},
      {2, 3, 0, "droppedinf_nml_dungeon_t+droppedinf_normal_t"},
      {0, 0, 5, "droppedinf_nml_dungeon_t+droppedinf_nightmare_t"},
  };
  // Whether the variable existed is kept apart from its value, so that a variable that was absent
  // is erased again at the end and not left behind as a number.
  const bool had = HasScriptVar("Difficulty");
  const std::int32_t kept = GetScriptVar("Difficulty");
  for (const auto& c : cases) {
    velkor::battle::set_game_mode_state(c.mode, c.rank, 0, false);
    SetScriptVar("Difficulty", c.difficulty);
    EXPECT_EQ(Eval("BTL_GetDropInfName()"), c.name) << c.mode << " " << c.rank << " " << c.difficulty;
  }
  if (had) {
    SetScriptVar("Difficulty", kept);
  } else {
    EraseScriptVar("Difficulty");
  }
}

TEST_F(BattleFloorBindings, NextFloorWorksOnTheVariablesWithoutABattle) {
  // Variable 6 packs two 16-bit halves. With the third flag the upper half goes from 2 to 4, the
  // lower half keeps its 1, and variable 33 is cleared.
  velkor::data::set_ivalue(6, 0x00020001);
  velkor::data::set_ivalue(33, 5);
  EXPECT_EQ(Eval("_BTL_NextFloor(false, false, true, nil)"), "true");
  EXPECT_EQ(velkor::data::get_signed(6), 0x00040001);
  EXPECT_EQ(velkor::data::get_signed(33), 0);
  velkor::data::set_ivalue(22, 1);
  // The fourth flag clears the upper half, turning 0x00040001 into 0x00000001, and resets variable
  // 22. The lower half is kept again.
  EXPECT_EQ(Eval("_BTL_NextFloor(false, false, nil, true)"), "true");
  EXPECT_EQ(velkor::data::get_signed(6), 0x00000001);
  EXPECT_EQ(velkor::data::get_signed(22), 0);
  velkor::data::set_ivalue(6, 0);
  velkor::data::set_ivalue(33, 5);
  // With no flag set and variable 6 at 0 the answer is false, but variable 33 still drops from 5
  // to 0, so a false answer does not mean that nothing was written.
  EXPECT_EQ(Eval("_BTL_NextFloor(false, false, false, false)"), "false");
  EXPECT_EQ(velkor::data::get_signed(33), 0);
}

}  // namespace
