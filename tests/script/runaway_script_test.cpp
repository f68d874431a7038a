// A script that never returns: a waiting close or end of session ends it (a pcall in a loop
// included), a long run is logged once with its name and line, and string.rep cannot run for
// ever or without bound.
#include "lua/runaway_script_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/end_session.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "lua/script_host.h"
#include "tests/script/script_test_host.h"
#include "vlib/files/resource_names.h"

namespace {

namespace win = platform::win;

// A clock that moves on 5 ms at every reading.
uint32_t ticks = 0;
// Time moves only when it is read, so a test's timing depends on how often the code asks for the
// tick, not on how fast the machine is.
uint32_t MovingClock() { return ticks += 5; }

class RunawayScript : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    win::ResetMessageQueue();
    win::ResetEndSession();
    ticks = 1000;
    // The clock goes in before InitScript, so ticks read from the host's start onward come from
    // the same source.
    win::SetTickSource(MovingClock);
    InitScript();
    win::MSG message;
    win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE);  // the loop has looked once
    // Drops what the start-up logged, so that LogText holds only what the test's own scripts
    // cause.
    ClearLog();
  }
  void TearDown() override {
    win::SetTickSource(nullptr);
    win::ResetEndSession();
    win::ResetMessageQueue();
    ScriptHostTest::TearDown();
  }
  bool Load(const char* name) { return LoadScript(GetResourcePathA(6, name)); }
};

TEST_F(RunawayScript, AWaitingCloseOrEndOfSessionEndsAScriptThatNeverReturns) {
  struct Case {
    const char* script;
    bool end_session;
  };
  // An error raised inside pcall or coroutine.resume comes back as a plain return value. In the
  // second and third case a stop that raised one error in the inner loop would leave the outer
  // loop running, so it has to get past both.
  const Case cases[] = {
      {"while true do end", false},
      {"while true do pcall(function() while true do end end) end", false},
      {"local co = coroutine.create(function() while true do end end)\n"
       "while true do coroutine.resume(co) end",
       false},
      {"while true do end", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    win::ResetEndSession();
    win::ResetMessageQueue();
    win::MSG message;
    // This look comes before the post, so the close is one that arrived after the loop last
    // looked.
    win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE);
    if (c.end_session) {
      win::RequestEndSession();
    } else {
      win::PostMessage(nullptr, win::WM_CLOSE, 0, 0);
    }
    ClearLog();
    WriteScript("hang", c.script);
    EXPECT_FALSE(Load("hang"));
    // A false load alone could also mean a missing file or a syntax error; the log text shows that
    // the guard ended the script.
    EXPECT_NE(LogText().find(kScriptStoppedForCloseText), std::string::npos);
  }
  // The next run, after the loop has looked again, is not stopped.
  win::ResetEndSession();
  win::ResetMessageQueue();
  win::MSG message;
  win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE);
  WriteScript("short", "local n = 0 for i = 1, 100000 do n = n + i end done = n");
  EXPECT_TRUE(Load("short"));
}

TEST_F(RunawayScript, WithoutACloseALongRunGoesOnAndIsLoggedOnceWithNameAndLine) {
  WriteScript("slow",
              "local n = 0\n"
              "for i = 1, 20000000 do\n"
              "  n = n + 1\n"
              "end\n"
              "finished = n\n");
  EXPECT_TRUE(Load("slow"));
  const std::string log = LogText();
  const std::string line = "slow.scb line ";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged more than once: " << log;
  const char shownLine = log[at + line.size()];
  EXPECT_TRUE(shownLine == '2' || shownLine == '3') << log;
}

TEST_F(RunawayScript, StringRepIsBoundedAndAnEmptyStringReturnsAtOnce) {
  // An empty string repeated 1e15 times is still empty, but a loop over the count would
  // practically never end, so it must return early.
  WriteScript("rep",
              "a = string.rep('ab', 3)\n"
              "b = string.rep('', 1e15)\n"
              "c = ('x'):rep(0)\n"
              "d = #string.rep('xyz', 1000)\n");
  EXPECT_TRUE(Load("rep"));
  EXPECT_EQ(Eval("a"), "ababab");
  EXPECT_EQ(Eval("b"), "");
  EXPECT_EQ(Eval("c"), "");
  EXPECT_EQ(Eval("d"), "3000");
  // Eval hands back the error's text. The method form asks for 2 x 2^40 bytes and must meet the
  // same bound as the plain call.
  EXPECT_NE(Eval("string.rep('x', 1e12)").find("string.rep: result too large"), std::string::npos);
  EXPECT_NE(Eval("('xy'):rep(2^40)").find("string.rep: result too large"), std::string::npos);
  const std::string bound =
      "string.rep: result too large (" + std::to_string(kMaxRepeatedStringBytes) + " bytes at most)";
  // 2^31 is one more than a signed 32-bit integer holds, so a count narrowed too early would slip
  // past the bound.
  EXPECT_NE(Eval("string.rep('x', 2^31)").find(bound), std::string::npos) << Eval("string.rep('x', 2^31)");
}

}  // namespace
