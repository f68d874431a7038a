// Control fonts scaled to the dialog's display, owned by one object; and when the disguise
// command can act.
#include "app/dialogs/dialog_font.h"

#include <gtest/gtest.h>

#include "app/settings/settings.h"
#include "platform/win/dialog.h"

namespace {

namespace win = platform::win;

TEST(DialogFont, HeightScalesWithTheDisplayAndTruncates) {
  EXPECT_EQ(ScaledDialogFontHeight(12, 144.0f / 96), 18);
  // 14 * 1.25 is 17.5; the fraction is dropped, so the height is 17 and not 18.
  EXPECT_EQ(ScaledDialogFontHeight(14, 120.0f / 96), 17);
  EXPECT_EQ(ScaledDialogFontHeight(14, 1.0f), 14);
}

const win::DialogItemTemplate kItems[] = {{10, win::ControlKind::Edit, "", 0, 0, 50, 12}};
const win::DialogTemplate kLayout{9001, nullptr, "MS Shell Dlg", 8, 0, 0, 100, 40, 0, kItems};

win::INT_PTR Quiet(win::Dialog*, win::UINT, win::WPARAM, win::LPARAM) { return 0; }

TEST(DialogFont, SecondAttachReplacesTheFirstAndAGoneControlLeavesItEmpty) {
  win::Dialog* dialog = win::CreateDialogParamA(kLayout, nullptr, Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  win::SetDialogDpiScale(dialog, 1.5f);
  win::DialogControl* edit = win::GetDlgItem(dialog, 10);
  const int before = win::GetControlFontHeight(edit);
  {
    CDialogFont font;
    font.Attach(edit, "ＭＳ ゴシック", 12);
    // Nothing is released between the two calls, so Attach has to replace the 12-pixel font by
    // itself. At scale 1.5 the heights are 18 and then 21, and the 21 below proves that the second
    // one is in use.
    font.Attach(edit, "ＭＳ ゴシック", 14);
    EXPECT_EQ(font.control(), edit);
    EXPECT_EQ(win::GetControlFontHeight(edit), 21);
  }
  EXPECT_EQ(win::GetControlFontHeight(edit), before) << "the dialog's font is back";

  CDialogFont font;
  font.Attach(edit, "ＭＳ ゴシック", 12);
  win::DestroyWindow(dialog);
  // The control went with its dialog, so this call gets a stale pointer. It must end with the
  // object empty, not still holding the first font.
  font.Attach(edit, "ＭＳ ゴシック", 12);
  EXPECT_EQ(font.control(), nullptr);
  EXPECT_EQ(font.pixel_height(), 0);
}

TEST(CanToggleDisguise, TheCurrentModesTypeDecidesUnlessADisguiseIsActive) {
  // Both types are globals, so they are put back at the end for the tests that follow.
  const int saved_window = WindowDisguiseType, saved_full = FullScreenDisguiseType;
  WindowDisguiseType = 0;
  FullScreenDisguiseType = 2;
  EXPECT_FALSE(CanToggleDisguise(false, true));
  EXPECT_TRUE(CanToggleDisguise(false, false));
  // Once the first argument is true the types no longer count: the window type is still 0 here.
  EXPECT_TRUE(CanToggleDisguise(true, true));
  FullScreenDisguiseType = 0;
  EXPECT_TRUE(CanToggleDisguise(true, false));
  WindowDisguiseType = saved_window;
  FullScreenDisguiseType = saved_full;
}

}  // namespace
