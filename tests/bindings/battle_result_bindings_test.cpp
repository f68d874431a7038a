// The latest battle result through the bindings: the setters' conversions, the readers' 0 while a
// battle runs undecided, and the sacrifice flag.
#include "bindings/battle_result_bindings.h"

#include <gtest/gtest.h>

#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/latest_result.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/scene/scene_fakes.h"
#include "tests/script/script_test_host.h"
#include "tests/support/kept_tables.h"

namespace {

namespace data = velkor::data;

// Drives the latest-result setters and readers from Lua and compares the text of what comes back.
// The stored result sits in game data outside the Lua state, so it is reset before the bindings
// start and again at tear-down, after the battle body a test may have created is released.
class BattleResultBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    ResetGameData();
    StartWithBindings();
  }
  void TearDown() override {
    velkor::battle::battle_process().release_body();
    ResetGameData();
    ScriptHostTest::TearDown();
  }

  scene_test::ScopedFakes fakes_;
  test_support::FreshKeptTables kept_tables_;
};

TEST_F(BattleResultBindings, ArgumentsAreCheckedWithTheBindingsName) {
  ExpectArgumentErrors({
      {"BTL_GetLatestResult(1)",
       "error in function 'BTL_GetLatestResult'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"BTL_SetLatestResult()",
       "error in function 'BTL_SetLatestResult'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"BTL_SetLatestFlags('x')",
       "error in function 'BTL_SetLatestFlags'.\n     argument #1 is 'string'; 'number' expected.\n"},
  });
}

// Conversions differ by field: the value is clamped to the signed range (1e20 reads 2147483647),
// while flags wrap as unsigned (-1 reads 4294967295) and 0 / 0 becomes 0.
TEST_F(BattleResultBindings, SettersStoreAndReadersAnswerWithoutABattle) {
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"BTL_GetLatestResult()", "-1"},
      {"BTL_SetLatestResult(4)", "true"},
      {"BTL_GetLatestResult()", "4"},
      {"BTL_SetLatestValue(-2147483647 - 1)", "true"},
      {"BTL_GetLatestValue()", "-2147483648"},
      {"BTL_SetLatestValue(1e20)", "true"},
      {"BTL_GetLatestValue()", "2147483647"},
      {"BTL_SetLatestFlags(4294967295)", "true"},
      {"BTL_GetLatestFlags()", "4294967295"},
      {"BTL_IsSacrifice()", "true"},
      {"BTL_SetLatestFlags(-1)", "true"},
      {"BTL_GetLatestFlags()", "4294967295"},
      {"BTL_SetLatestFlags(0 / 0)", "true"},
      {"BTL_GetLatestFlags()", "0"},
      {"BTL_IsSacrifice()", "false"},
      {"BTL_SetLatestFlags(0x200)", "true"},
      {"BTL_IsSacrifice()", "true"},
      {"BTL_SetLatestResult(0)", "true"},
      {"BTL_GetLatestResult()", "-1"},
  };
  // Rows share one state and depend on their order, as a reader checks what the setter above it
  // stored.
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  EXPECT_EQ(data::latest_result().result, -1) << "0 is stored as -1";
}

TEST_F(BattleResultBindings, AnUndecidedResultReadsZeroWhileABattleExists) {
  // The value and flags are stored before the battle starts, so the zeros read below come from the
  // readers and not from empty storage.
  ASSERT_EQ(Run("BTL_SetLatestValue(7) BTL_SetLatestFlags(0x201) BTL_SetLatestResult(0)"), "");
  ASSERT_EQ(Eval("_BTL_Initialize(false)"), "true");
  EXPECT_EQ(Eval("BTL_GetLatestResult()"), "0");
  EXPECT_EQ(Eval("BTL_GetLatestValue()"), "0");
  EXPECT_EQ(Eval("BTL_GetLatestFlags()"), "0");
  EXPECT_EQ(Eval("BTL_IsSacrifice()"), "true") << "the sacrifice flag is read as it is";
  // Deciding the result is enough to uncover the value 7 stored earlier; undecided reads had
  // hidden it, not erased it.
  ASSERT_EQ(Run("BTL_SetLatestResult(2)"), "");
  EXPECT_EQ(Eval("BTL_GetLatestResult()"), "2");
  EXPECT_EQ(Eval("BTL_GetLatestValue()"), "7");
}

}  // namespace
