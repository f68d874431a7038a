/*
 * Tests the variable viewer in two layers. ParseVariableList is first checked alone, turning the
 * text of a list file into names and comments. The window tests then write that text to
 * script/_variable.esc, open the viewer and read its list control cell by cell, comparing it with
 * the script variables. The open viewer is held in the global g_VariableViewer, which has to be
 * null again before the next test.
 */
#include "script/viewer/variable_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "lua/script_variables.h"
#include "tests/script/script_test_host.h"

namespace {

using namespace platform::win;

// Covers the parser's cases: text before the header token, a comment line between names, comments
// after two or three slashes, a name without a comment, and a name after "end" that must not be
// listed.
constexpr const char* kFile =
    "// 変数一覧\r\n"
    "グローバル変数インデックス\r\n"
    "Alpha\t// first value\r\n"
    "// Hidden is only talked about here\r\n"
    "_Beta2 ///  second  \r\n"
    "Gamma\r\n"
    "end\r\n"
    "Delta // after the end\r\n";

// Reads one cell by message, as a caller outside the list would. The list copies the text into the
// local buffer, which holds 63 characters and the terminator.
std::string Cell(Dialog* dialog, int row, int column) {
  char text[64] = {};
  LVITEMA item;
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(GetDlgItem(dialog, kVariableListId), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
              reinterpret_cast<LPARAM>(&item));
  return text;
}

TEST(VariableList, NamesBeforeEndWithTheirComments) {
  const std::vector<VariableListEntry> entries = ParseVariableList(kFile);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Alpha");
  EXPECT_EQ(entries[0].comment, "first value");
  EXPECT_EQ(entries[1].name, "_Beta2");
  // Blanks before the comment are dropped, but those at the end of the line stay.
  EXPECT_EQ(entries[1].comment, "second  ");
  EXPECT_EQ(entries[2].name, "Gamma");
  // The comment is whatever follows the next "/", even on a later line.
  EXPECT_EQ(entries[2].comment, "after the end");
  EXPECT_EQ(ParseVariableList("グローバル変数インデックス\nLast")[0].comment, "");
}

TEST(VariableList, NothingWithoutTheHeaderToken) {
  EXPECT_TRUE(ParseVariableList("Alpha Beta\r\nend").empty());
  EXPECT_TRUE(ParseVariableList("").empty());
}

class VariableViewerTest : public script_test::ScriptHostTest {
 protected:
  void TearDown() override {
    // A test may leave its viewer open; since OpenVariableViewer keeps an existing one, the next
    // test would otherwise get the old window and its rows.
    if (g_VariableViewer) DestroyWindow(g_VariableViewer);
    g_VariableViewer = nullptr;
    ClearScriptVars();
    ScriptHostTest::TearDown();
  }
};

TEST_F(VariableViewerTest, ListsTheVariablesAndRefreshesTheirValues) {
  program_.write("script/_variable.esc", kFile);
  SetScriptVar("Alpha", 42);
  SetScriptVar("Gamma", -1);
  OpenVariableViewer();
  ASSERT_NE(g_VariableViewer, nullptr);
  EXPECT_EQ(GetWindowTextA(g_VariableViewer), "Value List");
  EXPECT_EQ(SendMessage(GetDlgItem(g_VariableViewer, kVariableListId), LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Cell(g_VariableViewer, 0, 0), "0");
  EXPECT_EQ(Cell(g_VariableViewer, 0, 1), "Alpha");
  EXPECT_EQ(Cell(g_VariableViewer, 0, 2), "42");
  // Column 3 repeats the value as eight hex digits: 42 is 0x2a, and -1 appears as ffffffff.
  EXPECT_EQ(Cell(g_VariableViewer, 0, 3), "0000002a");
  EXPECT_EQ(Cell(g_VariableViewer, 0, 4), "first value");
  EXPECT_EQ(Cell(g_VariableViewer, 1, 2), "0");  // absent
  EXPECT_EQ(Cell(g_VariableViewer, 2, 2), "-1");
  EXPECT_EQ(Cell(g_VariableViewer, 2, 3), "ffffffff");

  // Kept to show that a second open returns the same window, and that closing destroys it as well
  // as clearing the global.
  Dialog* first = g_VariableViewer;
  OpenVariableViewer();  // one viewer at a time
  EXPECT_EQ(g_VariableViewer, first);

  SetScriptVar("_Beta2", 7);
  RefreshVariableViewer();
  EXPECT_EQ(Cell(g_VariableViewer, 1, 2), "7");

  SendMessage(g_VariableViewer, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_VariableViewer, nullptr);
  EXPECT_FALSE(IsWindow(first));
}

TEST_F(VariableViewerTest, MissingFileStillOpensAnEmptyList) {
  OpenVariableViewer();
  ASSERT_NE(g_VariableViewer, nullptr);
  EXPECT_EQ(SendMessage(GetDlgItem(g_VariableViewer, kVariableListId), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(VariableViewerTest, OpeningGivesTheFocusBackToTheMainWindow) {
  WindowClass window_class;
  window_class.name = "viewer-test-main";
  window_class.procedure = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    return 0;
  };
  RegisterClassExA(window_class);
  HWND main = CreateWindowExA(0, "viewer-test-main", "main", WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr);
  ASSERT_NE(main, nullptr) << GetLastWindowError();
  // Given a main window, the viewer opens visibly but leaves that window in the foreground.
  OpenVariableViewer(main);
  ASSERT_NE(g_VariableViewer, nullptr);
  EXPECT_TRUE(IsWindowVisible(g_VariableViewer));
  EXPECT_EQ(GetForegroundWindow(), main);
  // The window goes before its class, because Win32 refuses to unregister a class that still has
  // windows.
  DestroyWindow(main);
  UnregisterClassA("viewer-test-main");
}

}  // namespace
