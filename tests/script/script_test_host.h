#pragma once
// A program folder of scripts written by the test, the log read back as code page 932 text,
// and a host torn down after every test.
#include <gtest/gtest.h>

#include <string>

#include "script/system_flags.h"
#include "tests/support/saved_variables.h"
#include "tests/support/temp_folder.h"

struct lua_State;

namespace script_test {

// Takes down what running a script leaves in the process: the host and its Lua state, the
// scenario's variables, the processes, the host's links and the once-per-run init flag. For
// fixtures that reach the script host without being a ScriptHostTest.
void ReleaseScriptHost();

class ScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes program/script/<name>.scb.
  void WriteScript(const std::string& name, const std::string& text);
  // The log written since the last ClearLog, in code page 932.
  std::string LogText() const;
  void ClearLog();
  // Runs a chunk on the host's state; the error message (or "") of the run.
  std::string Run(const std::string& chunk);
  // `expression`'s value through tostring, or "error: <message>".
  std::string Eval(const std::string& expression);
  lua_State* State() const;

  test_support::SavedEnvironment environment_;
  // The scenario's system flags, which tests set through the scripts and directly. Not braces:
  // they would take the array as one pointer and save its first flag only.
  test_support::SavedVariables system_flags_ = test_support::SavedVariables(g_SystemFlags);
  test_support::TempFolder program_;
};

}  // namespace script_test
