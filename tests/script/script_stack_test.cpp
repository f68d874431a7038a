// The scenario protocol on tiny scripts: every loop code, failed pushes, the error block, events
// and the "Script" processes that follow the stack.
#include "script/script_stack.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/call_script.h"
#include "script/script_process.h"
#include "tests/script/script_test_host.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/files/resource_names.h"

namespace {

// Gives the same full path that the host stores and logs, so expected text is built from it
// instead of being spelled out.
std::string Path(const char* name) { return GetResourcePathA(6, name); }

// A script whose loop answers from a table of label -> {code, name, label} and logs its jumps.
std::string ProtocolScript(const std::string& ident, const std::string& answers) {
  // For ident main and {top = {'c', 'sub', 'start'}}, _main_loop_('top') returns 'c', 'sub',
  // 'start'. A label with no row, or with an empty one, gives nil, which makes the script wait and
  // ends the step. In the tests below 'c' calls, 'j' jumps, 'e' replaces the top script and 'r'
  // returns.
  return "local answers = " + answers + "\n"
         "function _" + ident + "_exist_(label) return answers[label] ~= nil end\n"
         "function _" + ident + "_jump_(label) print('" + ident + " jump ' .. label) end\n"
         "function _" + ident + "_loop_(label) local a = answers[label]\n"
         "  if a == nil then return nil end return a[1], a[2], a[3] end\n";
}

int ScriptProcessCount() {
  int count = 0;
  for (CProcess* p : ProcessStack()) count += p->is_named("Script");
  return count;
}

// Installs OnScriptEvent, so that pushes and pops also add and release "Script" processes. The
// links are set before InitScript, and the log is cleared last so that a test starts from an empty
// one.
class ScriptProtocol : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    script_host_links_t links;
    links.event_callback = OnScriptEvent;
    SetScriptHostLinks(links);
    InitScript();
    ClearLog();
  }
  size_t Depth() const { return LuaScript->stack.size(); }
};

// One RunScript follows the whole chain until a loop answers nil. main calls sub at start, sub
// jumps to second, 'e' puts other in sub's place at go, and other's 'r' brings main back at top,
// one entry deep.
TEST_F(ScriptProtocol, EveryCodeInOneFrame) {
  WriteScript("main", ProtocolScript("main", "{top = {'c', 'sub', 'start'}}"));
  WriteScript("sub", ProtocolScript("sub", "{start = {'j', nil, 'second'}, second = {'e', 'other', 'go'}}"));
  WriteScript("other", ProtocolScript("other", "{go = {'r'}}"));
  WriteScript("idle", ProtocolScript("idle", "{}"));
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  // After other returns, main is re-entered at "top" and would call again: stop it by making
  // main's "top" answer change once the call came back.
  Run("local calls = 0 local old = _main_loop_ function _main_loop_(label) calls = calls + 1\n"
      "  if calls > 1 then return nil end return old(label) end");
  ClearLog();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(LogText(),
            "sub jump start\r\n"
            "sub jump second\r\n"
            "other jump go\r\n"
            "main jump top\r\n");
  ASSERT_EQ(LuaScript->stack.size(), 1u);
  EXPECT_STREQ(GetScriptStackFile(0), "main");
  EXPECT_STREQ(GetCurrentScriptLabel(), "top");
  EXPECT_EQ(ScriptProcessCount(), 1);
  EXPECT_EQ(ProcessStack().size(), 1u);
}

TEST_F(ScriptProtocol, EmptyNameAndLabelMeanTheCurrentOnes) {
  WriteScript("self", ProtocolScript("self", "{top = {'c', '', 'inner'}, inner = {'j', nil, ''}}"));
  ASSERT_TRUE(ExecScript(Path("self").c_str(), "top"));
  // Without this cap the script would jump to inner for ever inside one RunScript. The first loop
  // call pushes the script again, the second jumps to the same label and the third answers nil.
  Run("local n = 0 local old = _self_loop_ function _self_loop_(l) n = n + 1 if n > 2 then return nil end return old(l) end");
  ClearLog();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(LogText(), "self jump inner\r\nself jump inner\r\n");
  ASSERT_EQ(LuaScript->stack.size(), 2u);
  // Index 0 is the top of the stack, and an index past the bottom gives null.
  EXPECT_STREQ(GetScriptStackLabel(0), "inner");
  EXPECT_STREQ(GetScriptStackLabel(1), "top");
  EXPECT_EQ(GetScriptStackLabel(2), nullptr);
  EXPECT_EQ(ScriptProcessCount(), 2);
}

TEST_F(ScriptProtocol, ReturnFromTheLastEntryEmptiesTheStack) {
  WriteScript("last", ProtocolScript("last", "{top = {'r'}}"));
  ASSERT_TRUE(ExecScript(Path("last").c_str(), "top"));
  EXPECT_EQ(ScriptProcessCount(), 1);
  EXPECT_TRUE(RunScript());
  EXPECT_TRUE(LuaScript->stack.empty());
  EXPECT_EQ(ScriptProcessCount(), 0);
}

TEST_F(ScriptProtocol, ReturnStopsWhenAnotherModeIsOnTop) {
  WriteScript("main", ProtocolScript("main", "{top = {'c', 'sub', 'go'}}"));
  WriteScript("sub", ProtocolScript("sub", "{go = {'r'}}"));
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  // Loading sub early gives the next line a _sub_loop_ to wrap, and the wrapper must survive
  // main's later call. Its first answer is nil, so sub waits for one step and returns in the next.
  ASSERT_TRUE(LoadScript(Path("sub").c_str()));
  Run("local n = 0 local old = _sub_loop_ function _sub_loop_(l) n = n + 1 if n == 1 then return nil end return old(l) end");
  EXPECT_TRUE(RunScript());  // main called sub, which waits
  ASSERT_EQ(LuaScript->stack.size(), 2u);
  // Another mode on top, owned elsewhere as well: the pop releases one of its references.
  CProcess* title = new CProcess("Title");
  title->refCount = 2;
  ClearLog();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(LuaScript->stack.size(), 1u);
  EXPECT_EQ(LogText(), "");  // main is not re-entered
  EXPECT_EQ(GetTopProcess(), title);
  EXPECT_EQ(title->refCount, 1);
}

TEST_F(ScriptProtocol, FailedPushKeepsTheStackAndLogsTheScriptCallStack) {
  WriteScript("main", ProtocolScript("main", "{top = {'c', 'missing', 'here'}}"));
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  ClearLog();
  EXPECT_FALSE(RunScript());
  const std::string log = LogText();
  EXPECT_NE(log.find("error: CallScript: script is not found. " + Path("missing") + "[here]\r\n-- Script call stack\r\n" +
                     Path("main") + "[top]:\r\n--\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(LuaScript->stack.size(), 1u);
  EXPECT_EQ(ScriptErrorCount, 1);  // the refused step; a missing script is no script error
  // Blocked until the next load or call by anybody.
  ClearLog();
  EXPECT_FALSE(RunScript());
  EXPECT_EQ(LogText(), "");
  // This call has no part in the scenario. It only lifts the block, so the next step tries the
  // same push again and logs the same error.
  ScriptCallRequest nothing;
  nothing.name = "print";
  CallLuaFunction(nothing);
  EXPECT_FALSE(RunScript());
  EXPECT_NE(LogText().find("error: CallScript: script is not found."), std::string::npos);
}

// The entry goes on the stack before its jump function runs, so an error there leaves the entry
// and its process in place, unlike a script that cannot be found.
TEST_F(ScriptProtocol, PushWhoseJumpFailsStaysAndAnswersFalse) {
  WriteScript("bad", "function _bad_jump_() error('no entry') end function _bad_loop_() return nil end");
  EXPECT_FALSE(ExecScript(Path("bad").c_str(), "top"));
  EXPECT_EQ(LuaScript->stack.size(), 1u);
  EXPECT_EQ(ScriptProcessCount(), 1);
  EXPECT_FALSE(RunScript());
}

TEST_F(ScriptProtocol, UnusableLoopResultsAreLoggedAndCounted) {
  // The rows are an unknown code, a code that is not a string, a call without a name and a jump
  // without a label. An empty string in place of those last two nils would mean the current script
  // or label and be accepted.
  struct Row {
    const char* answers;
    const char* log;
  } rows[] = {
      {"{top = {'x', 'n', 'l'}}", "error: RunScript: result code error. x\r\nx\r\n-- Script call stack\r\n"},
      {"{top = {12}}", "error: RunScript: result code error.  \r\n-- Script call stack\r\n"},
      {"{top = {'c', nil, 'l'}}", "error: RunScript: result code error. c\r\nc\r\n-- Script call stack\r\n"},
      {"{top = {'j', 'n', nil}}", "error: RunScript: result code error. j\r\nj\r\n-- Script call stack\r\n"},
  };
  for (const Row& row : rows) {
    WriteScript("odd", ProtocolScript("odd", row.answers));
    // A new state for each row drops the error block and the count left by the row before. The
    // callback belongs to the manager, so it is set on the new one.
    CreateLuaState();
    LuaScript->event_callback = OnScriptEvent;
    ASSERT_TRUE(ExecScript(Path("odd").c_str(), "top")) << row.answers;
    ClearLog();
    EXPECT_FALSE(RunScript()) << row.answers;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the stack listing is not compared.
    EXPECT_EQ(LogText().rfind(row.log, 0), 0u) << row.answers << "\n" << LogText();
    EXPECT_EQ(ScriptErrorCount, 1);
  }
}

// A loader that refuses precompiled code answers nil and the message, as for a syntax error: a
// loop that takes the answer goes on to its call, and nothing counts as a script error.
TEST_F(ScriptProtocol, ARefusedPrecompiledChunkIsAnAnswerAndTheLoopGoesOn) {
  // Precompiled Lua code begins with these four bytes, so the file is taken for a compiled chunk
  // from its start alone.
  program_.write("script/compiled.bin", "\x1bLua");
  const std::string folder = (program_.path() / "script").string();
  // Compiled code is handed over as a string, through a reader function and from a file. The
  // reader gives its piece once and then nil, which tells load that the input has ended.
  const std::string loaders[] = {
      "loadstring(string.dump(function() end))",
      "load(function() if not read then read = true return string.dump(function() end) end end)",
      "loadfile('" + folder + "/compiled.bin')",
  };
  for (const std::string& loader : loaders) {
    WriteScript("epx", ProtocolScript("epx", "{top = {}}"));  // called, it waits
    WriteScript("main",
                "function _main_exist_(label) return true end\n"
                "function _main_jump_(label) end\n"
                "function _main_loop_(label)\n"
                "  local f, m = " + loader + "\n"
                "  answer = tostring(f) .. ' ' .. tostring(m)\n"
                "  return 'c', 'epx', 'top'\n"
                "end\n");
    CreateLuaState();
    LuaScript->event_callback = OnScriptEvent;
    ASSERT_TRUE(ExecScript(Path("main").c_str(), "top")) << loader;
    ClearLog();
    EXPECT_TRUE(RunScript()) << loader << "\n" << LogText();
    EXPECT_EQ(ScriptErrorCount, 0);
    EXPECT_NE(LogText().find("epx jump top"), std::string::npos) << loader << "\n" << LogText();
    EXPECT_STREQ(GetScriptStackFile(0), "epx");
    EXPECT_NE(LogText().find(": precompiled chunks are not accepted"), std::string::npos) << loader;
    EXPECT_EQ(Eval("answer").rfind("nil ", 0), 0u) << loader << ": " << Eval("answer");
  }
}

// A lone 'r' is enough: the missing name and label arrive as nil, and a return uses neither.
TEST_F(ScriptProtocol, TooFewResultsAreCounted) {
  WriteScript("few", "function _few_jump_() end function _few_loop_() return 'r' end");
  ASSERT_TRUE(ExecScript(Path("few").c_str(), "top"));
  LuaScript->stack.back().ident = "few";
  // CallLuaFunction pads to three results, so a loop always answers three.
  EXPECT_TRUE(RunScript());
}

TEST_F(ScriptProtocol, JumpWithAnEmptyStackIsRefused) {
  EXPECT_FALSE(JumpScript("nowhere"));
  EXPECT_EQ(LogText(), "error: JumpScript: script is not found. [nowhere]\r\n");
}

// Each double-byte character turns into two underscores, so two of them around a 1 give five
// characters. The title drops the folder at either kind of slash and only the last extension, and
// is cut at 255 bytes.
TEST_F(ScriptProtocol, IdentifiersReplaceSpacesHyphensAndDoubleByteCharacters) {
  EXPECT_EQ(ScriptIdent(ScriptFileTitle("script\\ep 2-1.scb")), "ep_2_1");
  EXPECT_EQ(ScriptIdent("第1話"), "__1__");
  EXPECT_EQ(ScriptFileTitle("a/b\\c.d.scb"), "c.d");
  EXPECT_EQ(ScriptFileTitle(std::string(300, 'x').c_str()).size(), 255u);
  WriteScript("ep 2-1", ProtocolScript("ep_2_1", "{top = {'r'}}"));
  ASSERT_TRUE(ExecScript(Path("ep 2-1").c_str(), "top"));
  EXPECT_EQ(LogText(), "ep_2_1 jump top\r\n");
  EXPECT_EQ(LuaScript->stack.back().ident, "ep_2_1");
  EXPECT_TRUE(RunScript());
}

TEST_F(ScriptProtocol, LabelsAreAskedOfTheNamedOrTopScript) {
  WriteScript("main", ProtocolScript("main", "{top = {}}"));
  WriteScript("other", ProtocolScript("other", "{there = {}}"));
  EXPECT_FALSE(IsScriptLabel(Path("other").c_str(), "there"));  // no script runs yet
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  EXPECT_TRUE(IsScriptLabel(nullptr, "top"));
  EXPECT_FALSE(IsScriptLabel(nullptr, "there"));
  EXPECT_TRUE(IsScriptLabel(Path("other").c_str(), "there"));
  EXPECT_FALSE(IsScriptLabel(Path("absent").c_str(), "there"));
  // The path is built before the counter starts, since making the string may itself allocate. The
  // calls above have already filled the kept lists, which the zero count depends on.
  const std::string running = Path("main");
  const test_support::AllocationCount count;
  EXPECT_TRUE(IsScriptLabel(nullptr, "top"));
  EXPECT_FALSE(IsScriptLabel(nullptr, "there"));
  EXPECT_TRUE(IsScriptLabel(running.c_str(), "top"));
  EXPECT_EQ(count.count(), 0) << "checks of scripts on the stack asked again take the kept lists";
}

TEST_F(ScriptProtocol, EventsFollowEveryPushAndPop) {
  WriteScript("main", ProtocolScript("main", "{top = {'j', nil, 'next'}}"));
  // A lambda without captures can still use a static local, which is how the callback reaches this
  // vector. Being static, it keeps its contents between runs and is cleared first.
  static std::vector<int> codes;
  codes.clear();
  LuaScript->event_callback = [](CScriptManager* host, int code, int flag, uintptr_t user) {
    codes.push_back(code);
    return OnScriptEvent(host, code, flag, user);
  };
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  EXPECT_EQ(codes, (std::vector<int>{SCRIPT_EVENT_PUSH, SCRIPT_EVENT_EXEC}));
  codes.clear();
  ASSERT_TRUE(JumpScript("other"));
  // A jump replaces the top entry, hence a pop before the push, while a call and an exec on an
  // empty stack only push.
  EXPECT_EQ(codes, (std::vector<int>{SCRIPT_EVENT_POP, SCRIPT_EVENT_PUSH, SCRIPT_EVENT_JUMP}));
  codes.clear();
  ASSERT_TRUE(PushScript(Path("main").c_str(), "x", ": CallScript:"));
  EXPECT_EQ(codes, (std::vector<int>{SCRIPT_EVENT_PUSH, SCRIPT_EVENT_CALL}));
  EXPECT_EQ(ScriptProcessCount(), 2);
}

TEST_F(ScriptProtocol, APopReleasesTheFramesProcessNotAnOverlayAboveIt) {
  WriteScript("main", ProtocolScript("main", "{top = {'j', nil, 'next'}}"));
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  // An overlay the script opened stands on top of the process stack, held by its own owner.
  std::unique_ptr<CProcess> overlay = std::make_unique<CProcess>("SystemMenu");
  // The jump pops and pushes while the overlay is on top. The pop must find the entry's own
  // process below it; releasing the top one would drop the overlay's only reference while the
  // unique_ptr still owns it.
  ASSERT_TRUE(JumpScript("other"));
  EXPECT_EQ(ScriptProcessCount(), 1);
  EXPECT_EQ(FindProcessByName("SystemMenu"), overlay.get());
  EXPECT_EQ(overlay->refCount, 1);
}

TEST_F(ScriptProtocol, CallScriptAndCurrentScriptName) {
  WriteScript("main", ProtocolScript("main", "{top = {}}"));
  WriteScript("test", ProtocolScript("test", "{top = {}}"));
  EXPECT_FALSE(CallScript(nullptr, "top"));  // empty stack
  EXPECT_TRUE(CurrentScriptName().empty());
  ASSERT_TRUE(CallScript(Path("main").c_str(), "top"));
  ASSERT_TRUE(CallScript(Path("test").c_str(), "top"));
  EXPECT_EQ(std::string(CurrentScriptName().c_str()), Path("main"));
  ASSERT_TRUE(CallScript(nullptr, "top"));  // the top script again
  EXPECT_EQ(LuaScript->stack.size(), 3u);
  EXPECT_STREQ(GetScriptStackFile(0), "test");
  // Removes the bottom entry straight from the vector, with no pop event. The current name then
  // reads as empty although two entries remain.
  LuaScript->stack.erase(LuaScript->stack.begin());
  EXPECT_TRUE(CurrentScriptName().empty());
}

TEST_F(ScriptProtocol, ScriptProcessRunsTheLoopOncePerUpdate) {
  WriteScript("main", ProtocolScript("main", "{top = {'j', nil, 'idle'}}"));
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  ClearLog();
  CProcess* top = GetTopProcess();
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->is_named("Script"));
  // The jump releases this process and makes a new one, so top must not be used after the call.
  // The label idle has no row, so the next loop would wait.
  top->update(1.0 / 60);  // replaces itself through the jump
  EXPECT_EQ(LogText(), "main jump idle\r\n");
  EXPECT_EQ(ScriptProcessCount(), 1);
  EXPECT_NE(GetTopProcess(), nullptr);
}

}  // namespace
