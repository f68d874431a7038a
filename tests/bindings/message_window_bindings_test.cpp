// The message window's bindings as scripts call them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "lua/script_variables.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/message_window.h"
#include "script/message_window/page_wait_state.h"
#include "script/system_flags.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Calls the message window's script functions and checks what they leave in the global page,
// timing and wait state and in the message windows. Names and lines are stored on the current
// window by _name and _text; _page then moves the queued lines into the shown page and starts the
// wait. All of this state is global, so the fixture resets it before and after each test, and the
// script variables are cleared as well.
class MessageWindowBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings("loaded = true");
    Reset();
  }
  void TearDown() override {
    Reset();
    ClearScriptVars();
    ScriptHostTest::TearDown();
  }
  static void Reset() {
    ResetSystemFlagsToStart();
    ResetMessageLog();
    for (int i = 0; i < 2; ++i) {
      ResetMessageWindow(i);
      // The two names are cleared here by hand, so no test depends on whether ResetMessageWindow
      // drops them.
      g_MessageWindows[i].frame_name.clear();
      g_MessageWindows[i].background_name.clear();
    }
    g_MessagePage = MessagePageState{};
    g_PageTiming = PageTiming{};
    g_PageWait = PageWaitState{};
  }
};

TEST_F(MessageWindowBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_text()", "error in function '_text'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_page(1, 0)", "error in function '_page'.\n     argument #3 is '[no object]'; 'boolean' expected.\n"},
      {"_SetSystemFlag(1)", "error in function '_SetSystemFlag'.\n     argument #2 is '[no object]'; 'boolean' expected.\n"},
      {"_SetEnterCursor(true, true)", "error in function '_SetEnterCursor'.\n     argument #3 is '[no object]'; 'boolean' expected.\n"},
      {"_GetTextColumn(1)", "error in function '_GetTextColumn'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(MessageWindowBindings, SystemFlagsAnswerAsTheTableSays) {
  // The setter answers the flag's former value: the same call gives false while the flag is off
  // and true once it is on.
  EXPECT_EQ(Eval("_SetSystemFlag(3, true)"), "false");
  EXPECT_EQ(Eval("_SetSystemFlag(3, true)"), "true");
  EXPECT_EQ(Eval("_GetSystemFlag(3)"), "true");
  EXPECT_EQ(Eval("_GetSystemFlag(30)"), "false");
  EXPECT_EQ(Eval("_SetSystemFlag(15, true)"), "false");
  EXPECT_EQ(Eval("_SetSystemFlag(27, true)"), "false");
}

TEST_F(MessageWindowBindings, TextMetricsAndCursorOptionsAreStored) {
  // A column count of 0 selects the default of 28 instead of being stored as 0.
  Run("_SetTextColumn(0)");
  EXPECT_EQ(g_MessagePage.text_columns, 28);
  Run("_SetTextColumn(40)");
  EXPECT_EQ(Eval("_GetTextColumn()"), "40");
  struct OpenView : CBacklogWindow {
    bool IsOpen() const override { return true; }
    const CMessageEntry* SlotEntry(int) const override { return nullptr; }
  };
  GetMessageWindow().backlog = std::make_unique<OpenView>();
  EXPECT_EQ(Eval("_GetTextColumn()"), "28");
  // Removes the open backlog again, so that the column count is no longer overridden for what
  // follows.
  GetMessageWindow().backlog.reset();

  // An x of -20000 is stored as INT_MAX, while the y beside it is kept as given.
  Run("_SetTextDrawPoint(-20000, 5)");
  EXPECT_EQ(g_PageTiming.explicit_marker_x, INT_MAX);
  EXPECT_EQ(g_PageTiming.explicit_marker_y, 5);
  Run("_SetTextDrawTime(0.25)");
  EXPECT_EQ(g_PageTiming.delay_override, 0.25);
  Run("_SetEnterCursor(false, true, true)");
  EXPECT_FALSE(g_MessagePage.cursor_enabled);
  EXPECT_TRUE(g_MessagePage.cursor_follow_text);
  EXPECT_TRUE(g_MessagePage.cursor_glyph_only);
  SetScriptVar("Result", 12);
  EXPECT_EQ(Eval("_GetMsgLength('[ff0000]{漢字/かんじ}#0')"), "6");
}

TEST_F(MessageWindowBindings, NameTakesGlobalWordsAndTextQueuesLines) {
  SetScriptVar("Result", -5);
  const struct {
    const char* name;
    const char* stored;
  } rows[] = {{"#0", "-5"}, {"#2", "4294967291"}, {"#9", ""}, {"*", ""}, {"rina", "rina"}};
  // #0 gives Result as a signed number and #2 the same bits unsigned, 4294967296 - 5 = 4294967291.
  // An unknown number such as #9 gives an empty name and a line in the log, and "*" empties the
  // name. Each call also puts the line counter at -1.
  for (const auto& row : rows) {
    Run(std::string("_name('") + row.name + "')");
    EXPECT_EQ(CurrentMessageWindow().speaker_name, row.stored) << row.name;
    EXPECT_EQ(CurrentMessageWindow().line_counter, -1);
  }
  EXPECT_NE(LogText().find("GetGlobalWord: error. no(9)"), std::string::npos);
  EXPECT_EQ(Eval("_text('')"), "true");
  EXPECT_EQ(Eval("_text('[ff0000]a#0')"), "true");
  // Lines are queued as written: the colour tag and #0 are still in place, unlike in a name, and
  // an empty text takes up a line of its own.
  EXPECT_EQ(CurrentMessageWindow().queued_lines, (std::vector<std::string>{"", "[ff0000]a#0"}));
}

TEST_F(MessageWindowBindings, PageCommitsTheQueuedLinesEvenWithoutAWindowTexture) {
  Run("_text('a')");
  EXPECT_EQ(Run("_page(3, 0, false)"), "");
  // The queue has to be empty after the commit, or the next page would repeat the line; the text
  // is now in the current page's lines.
  EXPECT_TRUE(CurrentMessageWindow().queued_lines.empty());
  EXPECT_EQ(g_PageWait.page_counter, 1u);
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_EQ(GetMessageWindow().current.lines, (std::vector<std::string>{"a"}));
  // Without a device nothing can be laid out: the line is logged as a warning.
  EXPECT_NE(LogText().find("script:_text: warning. a"), std::string::npos);
}

TEST_F(MessageWindowBindings, FrameNamesAreKeptUntilTheNextFrameCall) {
  Run("_frame('frameA', 'backA', false)");
  EXPECT_EQ(CurrentMessageWindow().frame_name, "frameA");
  EXPECT_EQ(CurrentMessageWindow().background_name, "backA");
}

TEST_F(MessageWindowBindings, DebugMessagesFollowFlag26) {
  // Flag 26 is on after the reset, so the first message is logged without setting it. The second
  // message needs a different word, because the log still holds the first.
  Run("_DispDebugMsg('visible')");
  EXPECT_NE(LogText().find("visible"), std::string::npos);
  Run("_SetSystemFlag(26, false)");
  Run("_DispDebugMsg('hidden')");
  EXPECT_EQ(LogText().find("hidden"), std::string::npos);
}

}  // namespace
