// The system flag operations, the status dump and the debug message.
#include <gtest/gtest.h>

#include <memory>

#include "menu2/callback_menu.h"
#include "scene/process/process.h"
#include "script/message/message_log.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/system_flag_commands.h"
#include "script/system_flags.h"
#include "tests/script/message_window_fixture.h"

namespace message_window_test {
namespace {

using SystemFlagCommandsTest = MessageWindowTest;

// SetSystemFlag answers the state before the call, not success: the first set gives false, the
// repeated one true, and the clearing one still true.
TEST_F(SystemFlagCommandsTest, SetAnswersWhetherTheFlagWasSet) {
  EXPECT_FALSE(SetSystemFlag(kMsgAutoMode, true));
  EXPECT_TRUE(SetSystemFlag(kMsgAutoMode, true));
  EXPECT_TRUE(GetSystemFlag(kMsgAutoMode));
  EXPECT_TRUE(SetSystemFlag(kMsgAutoMode, false));
  EXPECT_FALSE(GetSystemFlag(kMsgAutoMode));
  // Only exactly 1 counts as set.
  g_SystemFlags[kDisableLog] = 2;
  // A word of 2 reads as clear, and so the set that follows also answers that the flag was not set
  // before.
  EXPECT_FALSE(GetSystemFlag(kDisableLog));
  EXPECT_FALSE(SetSystemFlag(kDisableLog, true));
  // Outside the table.
  for (int id : {27, 100, -1}) {
    // Ids outside the table answer false without a write, so a false from SetSystemFlag does not
    // tell a clear flag from a refused id.
    EXPECT_FALSE(SetSystemFlag(id, true)) << id;
    EXPECT_FALSE(GetSystemFlag(id)) << id;
  }
}

TEST_F(SystemFlagCommandsTest, ReadOnlyFlagsKeepTheirWords) {
  int32_t low_cancel = 0;
  // Binding makes the flag use the local word, so a write that slipped through would show in
  // low_cancel and not in the table.
  BindSettingFlag(kMsgSkipLowCancelFlag, &low_cancel);
  for (int id : {kDisableSystemMenu, kMsgSkipLowCancelFlag, kStrictWaitSkipped}) {
    EXPECT_FALSE(SetSystemFlag(id, true)) << id;
  }
  EXPECT_EQ(low_cancel, 0);
  EXPECT_EQ(g_SystemFlags[kDisableSystemMenu], 0);
  // The binding goes before low_cancel leaves its scope, or the flag would keep pointing at a dead
  // local.
  BindSettingFlag(kMsgSkipLowCancelFlag, nullptr);
  // 22 reads the strict-wait id.
  g_PageWait.StrictWaitId = -1;
  // An id of -1 reads as skipped, while a pending id such as 3 reads as clear.
  EXPECT_TRUE(GetSystemFlag(kStrictWaitSkipped));
  g_PageWait.StrictWaitId = 3;
  EXPECT_FALSE(GetSystemFlag(kStrictWaitSkipped));
}

// Either flag moves both words: setting kMsgSkipFlag also raises kMsgSkipMode, and clearing
// kMsgSkipMode drops kMsgSkipFlag. The answer is false each time here, even for the repeated set,
// so it can't be read as the old state as with a plain flag.
TEST_F(SystemFlagCommandsTest, SkipFlagsRunTheSkipToggle) {
  EXPECT_FALSE(SetSystemFlag(kMsgSkipFlag, true));
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 1);
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 1);
  EXPECT_FALSE(SetSystemFlag(kMsgSkipFlag, true));  // already on: unchanged
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 1);
  EXPECT_FALSE(SetSystemFlag(kMsgSkipMode, false));
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 0);
}

TEST_F(SystemFlagCommandsTest, SideEffectsOfTheLockFlags) {
  // Written straight into the table, so that only the lock flag's own side effect is under test.
  g_SystemFlags[kMsgSkipMode] = 1;
  SetSystemFlag(kDisableSkip, true);
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);

  // Skip mode is raised again because the lock above cleared it.
  g_SystemFlags[kMsgSkipMode] = 1;
  g_SystemFlags[kMsgAutoMode] = 1;
  SetSystemFlag(kDisableInput, true);
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0);

  // Starts at -1, so the 1 expected below can only have come through the link.
  int32_t skip_render = -1;
  message_window_links_t links;
  links.set_skip_render = [&skip_render](int32_t value) { skip_render = value; };
  SetMessageWindowLinks(links);
  SetSystemFlag(kSkipRender, true);
  EXPECT_EQ(skip_render, 1);
}

TEST_F(SystemFlagCommandsTest, MultiMsgResetsTheWindowsOnlyWhenItChanges) {
  // Values a reset would replace: if state and counter survive the first call, no reset took
  // place.
  g_MessageWindows[0].state = kWindowOpenCurrent;
  g_MessageWindows[0].line_counter = 3;
  SetSystemFlag(kMultiMsg, false);  // unchanged
  EXPECT_EQ(g_MessageWindows[0].state, kWindowOpenCurrent);
  SetSystemFlag(kMultiMsg, true);
  EXPECT_EQ(g_MessageWindows[0].state, kWindowClosed);
  EXPECT_EQ(g_MessageWindows[0].line_counter, -1);
}

TEST_F(SystemFlagCommandsTest, DisableLogClosesAnOpenBacklogWhenAlreadySet) {
  struct OpenView : CBacklogWindow {
    // The command asks the view whether it is open; answering true makes this one count as an open
    // backlog without any entries or drawing.
    bool IsOpen() const override { return true; }
    const CMessageEntry* SlotEntry(int) const override { return nullptr; }
  };
  GetMessageWindow().backlog = std::make_unique<OpenView>();
  // Closing depends on the old value of the flag, so it takes two sets: the first finds it clear
  // and only raises it, the second finds it set and drops the view.
  SetSystemFlag(kDisableLog, true);  // was clear: the view stays
  EXPECT_NE(GetMessageWindow().backlog, nullptr);
  SetSystemFlag(kDisableLog, true);
  EXPECT_EQ(GetMessageWindow().backlog, nullptr);
}

TEST_F(SystemFlagCommandsTest, StatusDumpListsTheSetFlagsAndTheProcesses) {
  // Nothing else pushes these two: constructing them puts them on the process stack, and so the
  // order of the declarations gives the order and indent in the dump.
  CProcess below("Camp");
  CProcess script("Script");
  g_SystemFlags[kMsgAutoMode] = 1;
  LogDebugStatus();
  const std::string log = LogText();
  // Only MsgAutoMode was raised by this test; the other names under Flags are set by the fixture's
  // reset. Each piece is searched for separately, so lines between them may change.
  for (const char* line : {"AutoSave   : \r\n", "--------------------------------------------\r\n", "size       : 0\r\n",
                           "ProductVer : 0.0.0\r\n", "Flags      :\r\n LoadEnable\r\n RestartEnable\r\n MsgAutoMode\r\n"
                           " DebugMsgFlag\r\n", "ProcessStack: 2\r\n", "ScriptStack: 0\r\n",
                           "|- Camp\r\n  |- Script \"\" []\r\n", "ScreenInfo\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  ClearLog();
  g_SystemFlags[kDebugMsgFlag] = 0;
  LogDebugStatus();
  EXPECT_EQ(LogText().find("Flags"), std::string::npos);
}

TEST_F(SystemFlagCommandsTest, StatusDumpListsTheActiveMenusItemsUnderSelect) {
  LogDebugStatus();
  EXPECT_EQ(LogText().find("<select>"), std::string::npos) << "no menu: no select lines";
  ClearLog();
  auto menu = std::make_unique<CMenu>();
  for (const char* text : {"はい", "いいえ"}) {
    CMenuItem item;
    item.text = text;
    menu->AddItem(item);
  }
  // The menu is activated by plain pointer while the unique_ptr keeps owning it, so it must be
  // deactivated at the end before it is destroyed.
  CMenu::Activate(menu.get());
  LogDebugStatus();
  const std::string log = LogText();
  const size_t screen = log.find("ScreenInfo");
  const size_t select = log.find("<select>\r\nはい\r\nいいえ\r\n\r\n");
  // This check has to accompany the next one: a missing ScreenInfo gives npos, the largest size_t,
  // and fails the comparison, but a missing select block would pass it.
  EXPECT_NE(select, std::string::npos) << log;
  EXPECT_LT(screen, select) << "after the window state lines";
  CMenu::Activate(nullptr);
}

TEST_F(SystemFlagCommandsTest, DebugMessagesFollowTheFlagAndAreCutAtACharacter) {
  WriteDebugMessage("hello");
  EXPECT_NE(LogText().find("hello\r\n"), std::string::npos);
  ClearLog();
  // A cut by bytes alone would leave half a character after the 32764 letters. The line break must
  // follow the last letter directly, with both characters gone.
  std::string long_text(32764, 'a');
  long_text += "あい";  // the cut falls inside "あ"
  WriteDebugMessage(long_text.c_str());
  const std::string log = LogText();
  EXPECT_NE(log.find(std::string(32764, 'a') + "\r\n"), std::string::npos);
  EXPECT_EQ(log.find("あ"), std::string::npos);
  ClearLog();
  // With the flag cleared the same call must leave nothing in the log.
  g_SystemFlags[kDebugMsgFlag] = 0;
  WriteDebugMessage("quiet");
  EXPECT_EQ(LogText().find("quiet"), std::string::npos);
}

}  // namespace
}  // namespace message_window_test
