// A dialog's accelerator table: matching keys become WM_COMMAND from an accelerator.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/dialog_accelerators.h"
#include "platform/win/dialog_input.h"
#include "platform/win/message_box.h"
#include "platform/win/virtual_keys.h"

namespace {

using namespace platform::win;

// One WM_COMMAND as the dialog procedure saw it: the low word of wparam is the id, the high word
// tells where the command came from.
struct Command {
  int id;
  UINT source;  // 1 for an accelerator
};
// The dialog procedure is a plain function that cannot reach the fixture, so what it records lives
// at file level and SetUp must reset it for each test.
std::vector<Command> commands;
int destroyed = 0;

INT_PTR Recorder(Dialog*, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND) {
    commands.push_back({LOWORD(wparam), HIWORD(wparam)});
    return 1;
  }
  // Counted but not claimed: the procedure still returns 0, so the message is reported as
  // unhandled.
  if (message == WM_DESTROY) ++destroyed;
  return 0;
}

const DialogItemTemplate kItems[] = {
    {.id = 1300, .kind = ControlKind::Edit, .x = 0, .y = 0, .cx = 100, .cy = 50, .style = ES_MULTILINE},
};
const DialogTemplate kLayout{.id = 123, .font_points = 8, .cx = 100, .cy = 50, .style = WS_VISIBLE, .items = kItems};

// The memo pad's table: F1 restores.
const ACCEL kDisguiseKeys[] = {{FVIRTKEY, VK_F1, 41027}};

class DialogAccelerators : public ::testing::Test {
 protected:
  // The counters are reset before the dialog is made, because destroying the previous test's
  // dialog in TearDown has already raised destroyed.
  void SetUp() override {
    commands.clear();
    destroyed = 0;
    table = CreateAcceleratorTable(kDisguiseKeys, 1);
    dialog = CreateDialogParamA(kLayout, nullptr, Recorder, 0);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    DestroyWindow(dialog);
    DestroyAcceleratorTable(table);
  }
  HACCEL table = nullptr;
  Dialog* dialog = nullptr;
};

TEST_F(DialogAccelerators, F1SendsTheRestoreCommandFromAnAccelerator) {
  ASSERT_TRUE(SetDialogAccelerators(dialog, table));
  EXPECT_TRUE(PressDialogAccelerator(dialog, VK_F1, 0));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, 41027);
  EXPECT_EQ(commands[0].source, 1u);
}

TEST_F(DialogAccelerators, KeysWithoutAnExactEntryDoNothing) {
  ASSERT_TRUE(SetDialogAccelerators(dialog, table));
  struct Case {
    UINT key;
    uint8_t modifiers;
  };
  // The table's one entry has FVIRTKEY and no modifier flag. F1 with Shift, Ctrl or Alt is
  // therefore a different key, and Enter and Escape are not in the table at all.
  for (const Case& press : {Case{VK_F2, 0}, Case{VK_F1, FSHIFT}, Case{VK_F1, FCONTROL}, Case{VK_F1, FALT},
                            Case{VK_RETURN, 0}, Case{VK_ESCAPE, 0}}) {
    EXPECT_FALSE(PressDialogAccelerator(dialog, press.key, press.modifiers)) << press.key << " " << int(press.modifiers);
  }
  EXPECT_TRUE(commands.empty());
}

TEST_F(DialogAccelerators, NoTableRemovedTableOrDestroyedTableSendsNothing) {
  EXPECT_FALSE(PressDialogAccelerator(dialog, VK_F1, 0));
  ASSERT_TRUE(SetDialogAccelerators(dialog, table));
  ASSERT_TRUE(SetDialogAccelerators(dialog, nullptr));
  EXPECT_EQ(GetDialogAccelerators(dialog), nullptr);
  EXPECT_FALSE(PressDialogAccelerator(dialog, VK_F1, 0));
  ASSERT_TRUE(SetDialogAccelerators(dialog, table));
  DestroyAcceleratorTable(table);
  // Cleared so that TearDown does not destroy the same table a second time. The dialog itself was
  // not told to drop the table, yet the next press must find nothing to match.
  table = nullptr;
  EXPECT_FALSE(PressDialogAccelerator(dialog, VK_F1, 0));
  EXPECT_TRUE(commands.empty());
  // The dialog's own keys still work with a table set.
  EXPECT_TRUE(PressDialogKey(dialog, VK_ESCAPE));
  ASSERT_EQ(commands.size(), 1u);
  // Escape gives IDCANCEL although this layout has no button with that id.
  EXPECT_EQ(commands[0].id, IDCANCEL);
}

TEST_F(DialogAccelerators, AnEndedDialogTakesNoAccelerator) {
  ASSERT_TRUE(SetDialogAccelerators(dialog, table));
  // EndDialog ends the dialog but leaves the window for TearDown to destroy, so the refusal below
  // comes from the ended state and not from a missing dialog.
  EndDialog(dialog, 0);
  EXPECT_FALSE(PressDialogAccelerator(dialog, VK_F1, 0));
  EXPECT_TRUE(commands.empty());
}

TEST_F(DialogAccelerators, ADestroyedDialogForgetsItsTableAndStillGetsWmDestroy) {
  ASSERT_TRUE(SetDialogAccelerators(dialog, table));
  // Kept only to ask about the dialog after it is gone: the lookup must answer null and a new
  // table must be refused for it.
  Dialog* gone = dialog;
  ASSERT_TRUE(DestroyWindow(gone));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(GetDialogAccelerators(gone), nullptr);
  EXPECT_FALSE(SetDialogAccelerators(gone, table));
  // A dialog made afterwards (possibly at the same address) has no table.
  dialog = CreateDialogParamA(kLayout, nullptr, Recorder, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetDialogAccelerators(dialog), nullptr);
  EXPECT_FALSE(PressDialogAccelerator(dialog, VK_F1, 0));
  EXPECT_TRUE(commands.empty());
}

}  // namespace
