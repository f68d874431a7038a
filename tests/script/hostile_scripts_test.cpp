// Scripts written to hurt the host: a guard on the globals that raises on every unknown name,
// and errors whose dumps would walk shared tables or nested coroutines without end. Each is a
// logged script error, and the host answers afterwards.
#include <gtest/gtest.h>

#include <string>

#include "lua/lua_error_text.h"
#include "lua/script_host.h"
#include "script/script_stack.h"
#include "tests/script/script_test_host.h"
#include "vlib/files/resource_names.h"

namespace {

// Adds InitScript to the base set-up, so each test begins with the script functions ready. The
// rows run through one host without resetting it, and for that reason each row ends by asking the
// host for a plain sum.
class HostileScripts : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    InitScript();
  }
  // The host still runs scripts.
  void ExpectTheHostAnswers() { EXPECT_EQ(Eval("1 + 1"), "2"); }
};

TEST_F(HostileScripts, AStrictGlobalsGuardIsAScriptErrorForEveryLookUp) {
  WriteScript("nojump", "reached = true");
  // The guard fires on a read of a name that _G does not hold, so it also strikes look-ups the
  // host makes itself before any script function runs. Level 2 places the error at the reader
  // instead of in the guard.
  ASSERT_EQ(Run("setmetatable(_G, {__index = function(t, k) error('undeclared ' .. k, 2) end})"), "");
  struct Row {
    const char* name;
    bool (*act)();
  } rows[] = {
      {"a missing function",
       [] {
         ScriptCallRequest request;
         request.name = "missing_function";
         return CallLuaFunction(request);
       }},
      {"a protocol call into a script without its jump function",
       [] { return PushScript(GetResourcePathA(6, "nojump"), "top", ": CallScript:"); }},
      {"a label test", [] { return IsScriptLabel(GetResourcePathA(6, "nojump"), "top"); }},
  };
  for (const Row& row : rows) {
    // Cleared for each row; otherwise the error of an earlier row would satisfy the searches
    // below.
    ClearLog();
    EXPECT_FALSE(row.act()) << row.name;
    const std::string log = LogText();
    EXPECT_NE(log.find(" : SCRIPT RUNTIME ERROR : "), std::string::npos) << row.name << "\n" << log;
    EXPECT_NE(log.find("undeclared "), std::string::npos) << row.name;
    ExpectTheHostAnswers();
  }
}

TEST_F(HostileScripts, ErrorTextsStopAtTheLogsCut) {
  // In the first row s is wrapped ten times, four references each: only eleven tables, but 4^10 =
  // 1,048,576 paths down to the innermost one. In the last row nest(8) passes its error up through
  // eight coroutines, and level 0 raises the received text again without adding a position.
  struct Row {
    const char* name;
    const char* chunk;
  } rows[] = {
      {"locals sharing one table on every path",
       "function fail() local s = {} for i = 1, 10 do s = {s, s, s, s} end error('shared') end"},
      {"a table past the cut", "function fail() local t = {} for i = 1, 100000 do t[i] = i end error('big') end"},
      {"errors raised again through nested coroutines",
       "local function nest(n)\n"
       "  if n == 0 then error(string.rep('x', 3000)) end\n"
       "  local ok, text = coroutine_resume(coroutine.create(function() nest(n - 1) end))\n"
       "  error(text, 0)\n"
       "end\n"
       "function fail() nest(8) end"},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(Run(row.chunk), "") << row.name;
    ClearLog();
    ScriptCallRequest request;
    request.name = "fail";
    EXPECT_FALSE(CallLuaFunction(request)) << row.name;
    const std::string log = LogText();
    const std::string head = "script\\LuaScript : calling function<fail> : SCRIPT RUNTIME ERROR : ";
    EXPECT_EQ(log.rfind(head, 0), 0u) << row.name;
    // The budget covers the text after the head alone, so the head's length is added to the bound.
    EXPECT_LE(log.size(), head.size() + kErrorTextBudget) << row.name;
    // The text is cut while it is built, not after: a coroutine's caller is handed it whole.
    ASSERT_EQ(Run("local ok, text = coroutine_resume(coroutine.create(fail)) length = #text"), "") << row.name;
    // The chunk above stores length as a global because Eval runs as a chunk of its own and could
    // not see a local.
    EXPECT_LE(std::stoul(Eval("length")), kErrorTextBudget) << row.name;
    ExpectTheHostAnswers();
  }
}

TEST_F(HostileScripts, ATableSharedByTwoLocalsIsWrittenOnce) {
  ASSERT_EQ(Run("function fail() local a = {'shared'} local b = a error('twice') end"), "");
  ClearLog();
  ScriptCallRequest request;
  request.name = "fail";
  EXPECT_FALSE(CallLuaFunction(request));
  const std::string log = LogText();
  const size_t first = log.find("{\"shared\", }");
  // This has to stop the test: with npos, first + 1 would wrap to 0 and the second search would
  // start from the beginning.
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("{\"shared\", }", first + 1), std::string::npos) << log;
  // The second local is still listed by name with an opening brace; only the contents of the
  // shared table are not repeated.
  EXPECT_NE(log.find(" b={"), std::string::npos) << log;
}

}  // namespace
