// The bindings that put objects on the battle floor, as a script calls them: their argument
// checks and their answers without a battle.
#include "bindings/battle_objects_bindings.h"

#include <gtest/gtest.h>

#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Calls the three bindings that add units, add select items and carry enemies, all without a
// battle. One test checks that wrong arguments are reported under the binding's own name, the
// other that correct calls answer 0 or false. The fixture only starts the script host with the
// bindings, since no battle or table is needed.
class BattleObjectsBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
  }
};

TEST_F(BattleObjectsBindings, EveryListedArgumentIsRequiredAndNoMore) {
  // The message names the first position that fails: four arguments of eight are reported at #5,
  // seven at #8, and a ninth at #9. nil does not count as a number here.
  ExpectArgumentErrors({
      {"_BTL_AddAnyUnit(1, 2, 3, 4)", "error in function '_BTL_AddAnyUnit'.\n     argument #5 is '[no object]'; 'number' expected.\n"},
      {"_BTL_AddAnyUnit(1, 2, 3, 4, 5, 6, 7)", "error in function '_BTL_AddAnyUnit'.\n     argument #8 is '[no object]'; 'number' expected.\n"},
      {"_BTL_AddAnyUnit(1, 2, 3, 4, 5, 6, 7, 8, 9)", "error in function '_BTL_AddAnyUnit'.\n     argument #9 is 'number'; '[no object]' expected.\n"},
      {"_BTL_AddAnyUnit(1, 'x', 3, 4, 5, 6, 7, 8)", "error in function '_BTL_AddAnyUnit'.\n     argument #2 is 'string'; 'number' expected.\n"},
      {"_BTL_AddAnyUnit(1, 2, 3, 4, 5, 6, nil, 8)", "error in function '_BTL_AddAnyUnit'.\n     argument #7 is 'nil'; 'number' expected.\n"},
      {"_BTL_AddSelectItem(1)", "error in function '_BTL_AddSelectItem'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_BTL_AddSelectItem(1, 2, 3)", "error in function '_BTL_AddSelectItem'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
      {"_BTL_AddSelectItem(true, 2)", "error in function '_BTL_AddSelectItem'.\n     argument #1 is 'boolean'; 'number' expected.\n"},
      {"_BTL_CarryEnemy()", "error in function '_BTL_CarryEnemy'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_BTL_CarryEnemy(1, 2)", "error in function '_BTL_CarryEnemy'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(BattleObjectsBindings, WithoutABattleNothingIsPlaced) {
  // Eight numbers pass the argument check, so the 0 comes from the missing battle.
  EXPECT_EQ(Eval("_BTL_AddAnyUnit(1, 2, 3, 4, 5, 6, 7, 8)"), "0");
  // Extreme coordinates and an unusual fourth value change nothing, as there is no floor to place
  // on.
  EXPECT_EQ(Eval("_BTL_AddAnyUnit(1, -2147483648, -2147483648, 9, 0, 0, 0, 0)"), "0");
  EXPECT_EQ(Eval("_BTL_AddSelectItem(-2147483648, 0)"), "false");
  EXPECT_EQ(Eval("_BTL_CarryEnemy(536870913)"), "false");
}

}  // namespace
