// The host: start-up sequence, loading, calling, error texts with the Lua call stack, print,
// coroutine_resume and the guards on outside access.
#include "lua/script_host.h"

#include <gtest/gtest.h>

#include <sstream>

#include "lua/lua.h"
#include "lua/lua_error_text.h"
#include "lua/script_variables.h"
#include "tests/script/script_test_host.h"
#include "vlib/files/resource_names.h"

namespace {

// Takes the script host through start, load, call, error and release, then tests the value dumper
// and the path normaliser on their own. Tests write script files or run text directly, and then
// compare the log, the error count and Lua globals read back through Eval. InitScript has to come
// first wherever a test needs the host's Lua state. Loaded chunks are remembered per state, and
// failures reach the engine as a false result plus a log line, not as an exception.
class ScriptHost : public script_test::ScriptHostTest {
 protected:
  bool Load(const char* name) { return LoadScript(GetResourcePathA(6, name)); }
};

TEST_F(ScriptHost, StartRunsGlobalThenReloadThenInitOncePerRun) {
  // The two prints show when _argc exists: it is still nil while the _global chunk runs, and
  // callable by the time reload runs, where two arguments give 2.
  WriteScript("_global",
              "print('global', _argc == nil)\n"
              "function reload() print('reload', _argc(1, 2)) end\n"
              "function init() print('init') end\n");
  EXPECT_TRUE(InitScript());
  // Starting a running host succeeds without running anything again, which is why the log holds no
  // second block before the release.
  EXPECT_TRUE(InitScript());
  ReleaseScript();
  InitScript();
  const std::string log = LogText();
  // After the release, global and reload appear a second time but init does not: ScriptInitDone
  // outlives the Lua state.
  EXPECT_EQ(log, "global\ttrue\r\nreload\t2\r\ninit\r\nglobal\ttrue\r\nreload\t2\r\n");
  EXPECT_TRUE(ScriptInitDone);
  const std::vector<std::string> names = GlobalVarNames();
  ASSERT_GE(names.size(), 4u);
  // Only the first four names are compared, so further names may follow them.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"}));
}

TEST_F(ScriptHost, StartGoesOnPastMissingScriptsAndFunctions) {
  EXPECT_TRUE(InitScript());
  const std::string log = LogText();
  EXPECT_NE(log.find("error: LoadScript: script is not found. "), std::string::npos);
  EXPECT_NE(log.find("script\\LuaScript : calling function<reload> : the function not found.\r\n"), std::string::npos);
  EXPECT_NE(log.find("script\\LuaScript : calling function<init> : the function not found.\r\n"), std::string::npos);
  // Three failures are logged but the count ends at 1, so it is no running total of log lines.
  EXPECT_EQ(ScriptErrorCount, 1);
}

TEST_F(ScriptHost, LoadRunsAChunkOncePerStateAndRetriesAFailedOne) {
  InitScript();
  WriteScript("once", "count = (count or 0) + 1");
  EXPECT_TRUE(Load("once"));
  WriteScript("once", "count = 100");
  // This load reports success without reading the changed file: count stays 1 instead of becoming
  // 100.
  EXPECT_TRUE(Load("once"));
  EXPECT_EQ(Eval("count"), "1");

  WriteScript("broken", "function (");
  ClearLog();
  EXPECT_FALSE(Load("broken"));
  EXPECT_NE(LogText().find(" : loading buffer : SCRIPT SYNTAX ERROR : "), std::string::npos);
  EXPECT_EQ(ScriptErrorCount, 1);
  WriteScript("broken", "fixed = true");
  // A failed chunk is not remembered as loaded, so the corrected file is read, and its success
  // puts the error count back to 0.
  EXPECT_TRUE(Load("broken"));
  EXPECT_EQ(ScriptErrorCount, 0);

  // A new state runs the chunk again, as it is now.
  CreateLuaState();
  // What has been loaded is remembered with the state. The new one knows nothing of "once", so the
  // file's present text runs and sets 100.
  EXPECT_TRUE(Load("once"));
  EXPECT_EQ(Eval("count"), "100");
}

TEST_F(ScriptHost, RuntimeErrorIsLoggedWithTheFirstLuaLevelAndItsLocals) {
  InitScript();
  WriteScript("fault",
              "local function inner(values, key)\n"
              "  local total = 7\n"
              "  return values[key].count\n"
              "end\n"
              "inner({1, 2}, 'missing')\n");
  ClearLog();
  EXPECT_FALSE(Load("fault"));
  const std::string log = LogText();
  const size_t head = log.find("script\\LuaScript : executing buffer : SCRIPT RUNTIME ERROR : ");
  ASSERT_NE(head, std::string::npos) << log;
  // Searching from head ties the listing to this error. The 19 used below is the length of the
  // marker, 17 characters plus the line end, and leads to the first level's text.
  const size_t stack = log.find("-- Lua call stack\r\n", head);
  ASSERT_NE(stack, std::string::npos);
  // The first level is the Lua function that failed, not the handler or a C function.
  const std::string first = log.substr(stack + 19, log.find("\r\n", stack + 19) - stack - 19);
  // Parameters come before the other locals, strings are quoted, and a table's array part ends
  // with a comma and a blank.
  EXPECT_NE(first.find("(3): inner() values={1,2, } key=\"missing\" total=7"), std::string::npos) << first;
  EXPECT_EQ(first.find("[C]"), std::string::npos);
  EXPECT_NE(log.find("--\r\n", stack + 19), std::string::npos);
}

TEST_F(ScriptHost, PrecompiledChunksAreRefused) {
  InitScript();
  lua_State* L = State();
  // The compiled bytes are made here by the linked Lua itself, so they are valid for it and a
  // refusal cannot come from a damaged chunk. The global pwned tells whether the chunk ever ran.
  ASSERT_EQ(luaL_loadstring(L, "pwned = true"), 0);
  std::string bytes;
  // lua_dump hands over the chunk in pieces, so the writer appends; returning 0 tells it to go on.
  lua_dump(L, [](lua_State*, const void* p, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
    return 0;
  }, &bytes);
  // lua_dump leaves the function on the stack.
  lua_pop(L, 1);
  ASSERT_EQ(bytes.compare(0, 4, "\x1bLua"), 0);
  WriteScript("compiled", bytes);
  ClearLog();
  EXPECT_FALSE(Load("compiled"));
  EXPECT_EQ(Eval("pwned"), "nil");
  EXPECT_NE(LogText().find(" : loading buffer : SCRIPT SYNTAX ERROR : "), std::string::npos);

  // Every loader a script reaches refuses them too, with the host's line.
  WriteScript("hashbang", "#!/usr/bin/lua\n" + bytes);
  program_.write("script/compiled_module.lua", bytes);
  const std::string folder = (program_.path() / "script").string();
  // Lets require find the two modules written into the test's script folder.
  Run("package.path = '" + folder + "/?.lua'");
  // Two rows compile inside the script with string.dump. In the load row the reader returns the
  // whole chunk once; table.remove on the emptied table then gives nothing, which ends the input.
  // The hashbang row puts a line starting with # before the compiled bytes, and that must not
  // change the outcome.
  const std::string loaders[] = {
      "loadstring(string.dump(function() pwned = true end))()",
      "local parts = {string.dump(function() pwned = true end)} "
      "load(function() return table.remove(parts, 1) end)()",
      "loadfile('" + folder + "/compiled.scb')()",
      "dofile('" + folder + "/compiled.scb')",
      "dofile('" + folder + "/hashbang.scb')",
      "require('compiled_module')",
  };
  for (const std::string& loader : loaders) {
    ClearLog();
    // Run returns the error text, empty on success. loadstring, load and loadfile return nil when
    // they refuse, so the trailing call is what raises the error in those rows; dofile and require
    // raise it themselves.
    EXPECT_NE(Run(loader), "") << loader;
    EXPECT_EQ(Eval("pwned"), "nil") << loader;
    EXPECT_NE(LogText().find(" : loading buffer : SCRIPT SYNTAX ERROR : "), std::string::npos) << loader;
    EXPECT_NE(LogText().find(": precompiled chunks are not accepted"), std::string::npos) << loader;
  }
  // Source still loads through each of them.
  WriteScript("source", "#!/usr/bin/lua\nreturn 41 + 1\n");
  program_.write("script/source_module.lua", "return 'module'");
  EXPECT_EQ(Eval("loadstring('return 1')()"), "1");
  // The global done makes the reader return its text once and nil afterwards, which ends the
  // chunk.
  EXPECT_EQ(Eval("load(function() if not done then done = true return 'return 2' end end)()"), "2");
  // The leading # line is skipped and the rest computes 41 + 1.
  EXPECT_EQ(Eval("loadfile('" + folder + "/source.scb')()"), "42");
  EXPECT_EQ(Eval("dofile('" + folder + "/source.scb')"), "42");
  EXPECT_EQ(Eval("require('source_module')"), "module");
  // loadfile returns nil and a message for a file it cannot open; select(2, ...) picks the
  // message.
  EXPECT_EQ(Eval("select(2, loadfile('" + folder + "/absent.scb'))"), "cannot open " + folder + "/absent.scb: No such file or directory");
}

TEST_F(ScriptHost, CallPassesArgumentsAndReadsResultsByKind) {
  InitScript();
  Run("function echo(...) return ... end\n"
      "function pick() return true, 2.5, 'text', {} end\n"
      "notfun = 3\n"
      "function fails() error('bad') end\n");
  // Every call below, failed ones included, must bring the stack back to this height.
  const int top = lua_gettop(State());
  std::vector<ScriptValue> arguments{ScriptValue::Boolean(false), ScriptValue::Number(-1.5), ScriptValue::String("x"),
                                     ScriptValue()};
  std::vector<ScriptValue> results;
  ScriptCallRequest echo;
  echo.name = "echo";
  echo.arguments = &arguments;
  echo.results = &results;
  // One more than the four arguments that echo returns, so the fifth result has to be filled in as
  // nil.
  echo.result_count = 5;
  ASSERT_TRUE(CallLuaFunction(echo));
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0].kind, kScriptBoolean);
  EXPECT_FALSE(results[0].payload.boolean);
  EXPECT_EQ(results[1].kind, kScriptNumber);
  EXPECT_EQ(results[1].payload.number, -1.5);
  EXPECT_EQ(results[2].kind, kScriptString);
  EXPECT_EQ(results[2].text, "x");
  EXPECT_EQ(results[3].kind, kScriptNil);
  EXPECT_EQ(results[4].kind, kScriptNil);

  results.clear();
  ScriptCallRequest pick;
  pick.name = "pick";
  pick.results = &results;
  pick.result_count = 4;
  ASSERT_TRUE(CallLuaFunction(pick));
  EXPECT_EQ(results[3].kind, kScriptNil);  // a table is no plain value

  ClearLog();
  ScriptCallRequest notfun;
  notfun.name = "notfun";
  // A global that exists but is a number is reported exactly like a missing function.
  EXPECT_FALSE(CallLuaFunction(notfun));
  EXPECT_EQ(LogText(), "script\\LuaScript : calling function<notfun> : the function not found.\r\n");
  EXPECT_EQ(ScriptErrorCount, 1);

  ClearLog();
  ScriptCallRequest fails;
  fails.name = "fails";
  EXPECT_FALSE(CallLuaFunction(fails));
  // rfind from position 0 compared with 0 is a prefix test, since the call stack follows. The 4 is
  // the line of the chunk on which fails is defined.
  EXPECT_EQ(LogText().rfind("script\\LuaScript : calling function<fails> : SCRIPT RUNTIME ERROR : test:4: bad\r\n", 0), 0u)
      << LogText();
  EXPECT_EQ(lua_gettop(State()), top);
}

TEST_F(ScriptHost, LongFunctionNamesAreCutOnACharacterBoundary) {
  InitScript();
  // "calling function<" and 281 letters make 298 bytes; the next character would end at 300.
  std::string name(281, 'a');
  name += "漢";
  ScriptCallRequest request;
  request.name = name.c_str();
  ClearLog();
  EXPECT_FALSE(CallLuaFunction(request));
  // The character that does not fit is dropped whole, never halved, and the closing bracket and
  // the rest of the message still follow in full.
  EXPECT_EQ(LogText(), "script\\LuaScript : calling function<" + std::string(281, 'a') + " : the function not found.\r\n");
}

TEST_F(ScriptHost, AnErrorInsideANestedCallMakesTheOuterCallFalse) {
  InitScript();
  WriteScript("inner", "error('inner failed')");
  Run("function outer() _G.included = _include_probe() return 1 end");
  // A C function set as a Lua global lets the running script load another script, which nests one
  // host call inside the other.
  lua_pushcfunction(State(), [](lua_State* L) {
    lua_pushboolean(L, LoadScript(GetResourcePathA(6, "inner")));
    return 1;
  });
  lua_setglobal(State(), "_include_probe");
  ScriptCallRequest outer;
  outer.name = "outer";
  // outer itself ends normally and returns 1; the failure of the nested load alone turns the
  // result to false.
  EXPECT_FALSE(CallLuaFunction(outer));
  // The assignment happened, so outer kept running after the nested failure.
  EXPECT_EQ(Eval("included"), "false");
}

TEST_F(ScriptHost, PrintJoinsWithTabsAndEndsTheLine) {
  InitScript();
  ClearLog();
  // The last print shows that a raising __tostring costs only its own field: it becomes empty, and
  // the tab and the 2 are still written.
  Run("print(1, nil, 'x') print() print(setmetatable({}, {__tostring = function() error('no') end}), 2)");
  EXPECT_EQ(LogText(), "1\tnil\tx\r\n\r\n\t2\r\n");
}

TEST_F(ScriptHost, CoroutineResumeReportsStatusAndTheCoroutinesOwnStack) {
  InitScript();
  Run("co = coroutine.create(function(a) local b = coroutine.yield(a + 1) error('failed ' .. b) end)");
  // The first resume passes 1 as a and gets 1 + 1 back from the yield; select(2, ...) skips the
  // status.
  EXPECT_EQ(Eval("select(2, coroutine_resume(co, 1))"), "2");
  // Here 'late' becomes the result of yield, is stored in b, and ends up in the error message.
  Run("ok, text = coroutine_resume(co, 'late')");
  EXPECT_EQ(Eval("ok"), "false");
  const std::string text = Eval("text");
  EXPECT_NE(text.find("failed late\r\n-- Lua call stack\r\n"), std::string::npos) << text;
  // b is a local of the failed coroutine, so the listing must come from the coroutine's stack and
  // not from that of the caller.
  EXPECT_NE(text.find("b=\"late\""), std::string::npos) << text;
  EXPECT_EQ(Eval("select(2, coroutine_resume(co))"), "cannot resume dead coroutine");
  EXPECT_NE(Eval("coroutine_resume(1)").find("coroutine expected"), std::string::npos);
}

TEST_F(ScriptHost, DeeplyNestedResumesStopWithCStackOverflow) {
  InitScript();
  // Each level resumes a new coroutine from inside the previous one, so the C stack grows with
  // every step. The innermost failure comes back as v, and each level returns it outwards as an
  // ordinary value until Eval sees it.
  Run("function nest(n) local co = coroutine.create(function() return nest(n + 1) end)\n"
      "  local ok, v = coroutine_resume(co) if ok then return v end return v end\n");
  const std::string result = Eval("nest(1)");
  EXPECT_NE(result.find("C stack overflow"), std::string::npos) << result.substr(0, 200);
}

TEST_F(ScriptHost, OutsideAccessRaisesAScriptErrorAndIsLogged) {
  InitScript();
  for (const char* call : {"os.execute('true')", "io.popen('true')", "package.loadlib('x', 'y')",
                           "debug.sethook()", "debug.setmetatable(io.stdout, {})",
                           "debug.getregistry()"}) {
    ClearLog();
    EXPECT_NE(Run(call).find("is not available to scripts."), std::string::npos) << call;
    EXPECT_NE(LogText().find("is not available to scripts."), std::string::npos) << call;
  }
  // No Lua file answers this name, so require goes on to look for a C module and is refused there.
  EXPECT_NE(Run("require('no_such_c_module')").find("is not available to scripts."), std::string::npos);
  // Only some functions of the debug table are refused; traceback still works.
  EXPECT_EQ(Eval("type(debug.traceback())"), "string");
}

TEST_F(ScriptHost, ReleaseEmptiesTheVariablesAndForgetsTheHost) {
  InitScript();
  SetScriptVar("Kept", 5);
  ReleaseScript();
  EXPECT_EQ(LuaScript, nullptr);
  EXPECT_FALSE(HasScriptVar("Kept"));
}

TEST(LuaValueDump, SelfReferencingTablesStopAtTheRepeatedTable) {
  lua_State* L = luaL_newstate();
  // t contains itself twice: directly as self, and one level down inside the table at index 3.
  luaL_dostring(L, "t = {1, 'two', name = true} t.self = t t[3] = {t}");
  lua_getglobal(L, "t");
  std::ostringstream out;
  DumpLuaValue(out, L, -1, true, true);
  const std::string text = out.str();
  // The 8 skips the characters of "self"={ and the 16 are the digits of the address that stands in
  // for a repeated table.
  const std::string pointer = text.substr(text.find("\"self\"={") + 8, 16);
  // The double brace is the new table at index 3 followed by the marker for t, which is already
  // being written.
  EXPECT_EQ(text.rfind("{1,\"two\",{{", 0), 0u) << text;
  EXPECT_NE(text.find("\"self\"={" + pointer + "}"), std::string::npos) << text;
  for (char c : pointer) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c)));

  std::ostringstream shallow;
  DumpLuaValue(shallow, L, -1, false, false);
  // With both flags off even the outermost table is written as its address, the same one that
  // marked the repeats.
  EXPECT_EQ(shallow.str(), "{" + pointer + "}");
  lua_close(L);
}

TEST(LuaValueDump, TableOfForms) {
  lua_State* L = luaL_newstate();
  // Each chunk is run and the value it returns is dumped. The array part closes with a comma and a
  // blank even when nothing follows, keyed fields quote their string keys, and 1/3 shows six
  // significant digits.
  struct Row {
    const char* chunk;
    const char* dump;
  } rows[] = {{"return nil", "nil"},     {"return true", "true"},    {"return 1.5", "1.5"},
              {"return 1/3", "0.333333"}, {"return 'a'", "\"a\""},   {"return {}", "{}"},
              {"return {5}", "{5, }"},    {"return {k=1}", "{\"k\"=1}"}};
  for (const Row& row : rows) {
    luaL_dostring(L, row.chunk);
    std::ostringstream out;
    DumpLuaValue(out, L, -1, true, true);
    EXPECT_EQ(out.str(), row.dump) << row.chunk;
    lua_settop(L, 0);
  }
  std::ostringstream none;
  // The loop left the stack empty, so index 1 holds no value at all, which is written differently
  // from nil.
  DumpLuaValue(none, L, 1, true, true);
  EXPECT_EQ(none.str(), "none");
  lua_pushcfunction(L, [](lua_State*) { return 0; });
  std::ostringstream function;
  DumpLuaValue(function, L, -1, true, true);
  EXPECT_EQ(function.str().rfind("fun(", 0), 0u);
  // 4 characters for the opening, 16 for the address and 1 for the closing bracket.
  EXPECT_EQ(function.str().size(), 4u + 16u + 1u);
  lua_close(L);
}

TEST(ScriptPath, SlashesBecomeOneBackslash) {
  // A mixed run of slash and backslash counts as one separator.
  EXPECT_EQ(NormalizeScriptPath("a/b/\\c\\d"), "a\\b\\c\\d");
  // Were that byte taken for a separator, it would merge with the slash after it and break the
  // character.
  EXPECT_EQ(NormalizeScriptPath("表/示"), "表\\示");  // 表 ends in the byte of a backslash
}

}  // namespace
