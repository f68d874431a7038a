/*
 * Checks that a reset erases the script variables, starting the script host if there is none, and
 * calls the script's initialized function with the second argument.
 */
#include "script/variable_reset.h"

#include <gtest/gtest.h>

#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "tests/script/script_test_host.h"

namespace {

class VariableResetTest : public script_test::ScriptHostTest {};

TEST_F(VariableResetTest, ErasesTheVariablesAndCallsInitializedWithTheFlag) {
  WriteScript("_global", "calls = 0\nfunction initialized(full) calls = calls + 1; last = full end");
  SetScriptVar("Kept", 5);
  ResetScriptVariables(false, true);  // creates the host first
  ASSERT_NE(LuaScript, nullptr);
  EXPECT_FALSE(HasScriptVar("Kept"));
  EXPECT_EQ(Eval("calls"), "1");
  EXPECT_EQ(Eval("last"), "false");
  ResetScriptVariables(true, true);  // keep: no game-data reset
  EXPECT_EQ(Eval("calls"), "2");
  EXPECT_EQ(Eval("last"), "true");
}

// No _global script is written here, so the function is missing; the variables must still be
// erased, and the log names what was not found.
TEST_F(VariableResetTest, MissingInitializedOnlyLogs) {
  SetScriptVar("Gone", 1);
  ResetScriptVariables(false, false);
  EXPECT_FALSE(HasScriptVar("Gone"));
  EXPECT_NE(LogText().find("initialized"), std::string::npos);
}

}  // namespace
