// The text-entry dialog driven headless: the request's prompt and text shown, OK takes the
// edit box's text, Cancel keeps the initial one.
#include "app/window/text_input_dialog.h"

#include <gtest/gtest.h>

#include "app/settings/settings.h"
#include "app/window/text_input_request.h"
#include "platform/win/dialog_input.h"
#include "platform/win/dialog_object.h"
#include "platform/win/message_box.h"
#include "platform/win/virtual_keys.h"

namespace {

using namespace platform::win;

class TextInputDialog : public ::testing::Test {
 protected:
  // The dialog gets the address of request and writes its outcome there, so request has to outlive
  // it. It is a fixture member for that reason, and TearDown destroys the dialog while it still
  // exists.
  void Open() {
    request.caption = "名前を入力してください";
    request.text = "アリス";
    dialog = CreateDialogParamA(kTextInputDialogLayout, nullptr, &TextInputDialogProc,
                                reinterpret_cast<LPARAM>(&request));
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
  }
  // -100 is neither IDOK nor IDCANCEL, so getting it back means the dialog has not ended.
  INT_PTR Result() {
    INT_PTR result = -100;
    IsDialogEnded(dialog, &result);
    return result;
  }

  INPUTTEXTINFO request;
  Dialog* dialog = nullptr;
};

TEST_F(TextInputDialog, ShowsTheRequestAndMarksItOpen) {
  Open();
  EXPECT_EQ(GetWindowTextA(dialog), GetFileDescription());
  EXPECT_EQ(GetDlgItemTextA(dialog, 1357), "名前を入力してください");
  EXPECT_EQ(GetDlgItemTextA(dialog, 1298), "アリス");
  EXPECT_EQ(request.state, INPUTTEXTINFO::kShown);
  EXPECT_EQ(request.accepted, 0);
  EXPECT_EQ(dialog->focus_request, GetDlgItem(dialog, 1298)) << "typed keys go to the edit box at once";
}

// An empty text is a valid answer, told from a cancelled one by accepted. Return does the same as
// a click on OK.
TEST_F(TextInputDialog, OkTakesTheTypedTextEvenWhenEmpty) {
  Open();
  EditText(GetDlgItem(dialog, 1298), L"ボブ");
  ClickButton(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(Result(), IDOK);
  EXPECT_EQ(request.text, "ボブ");
  EXPECT_EQ(request.accepted, 1);

  // Open overwrites the dialog pointer and TearDown destroys just the last one, so the first
  // dialog goes here. Open also sets the text to アリス again, which makes the empty result
  // meaningful.
  DestroyWindow(dialog);
  Open();
  EditText(GetDlgItem(dialog, 1298), L"");
  PressDialogKey(dialog, VK_RETURN);
  EXPECT_EQ(request.text, "");
  EXPECT_EQ(request.accepted, 1);
}

TEST_F(TextInputDialog, CancelAndEscapeKeepTheInitialText) {
  Open();
  EditText(GetDlgItem(dialog, 1298), L"ボブ");
  PressDialogKey(dialog, VK_ESCAPE);
  EXPECT_EQ(Result(), IDCANCEL);
  EXPECT_EQ(request.text, "アリス");
  EXPECT_EQ(request.accepted, 0);
}

// With no edit box there is no text to take, so OK neither ends the dialog nor marks the request
// accepted.
TEST_F(TextInputDialog, WithoutItsEditBoxOkStaysOpen) {
  Open();
  DestroyWindow(GetDlgItem(dialog, 1298));
  ClickButton(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(Result(), -100);
  EXPECT_EQ(request.accepted, 0);
}

}  // namespace
