/*
 * Lets the user edit one line of text, working directly on the caller's INPUTTEXTINFO.
 * RunTextInputDialog passes the request's address as the init parameter, WM_INITDIALOG stores it
 * as the window's user data, and RequestOf fetches it from there when a button is pressed. The
 * request must therefore outlive the modal call. The result of ShowModalDialog is dropped, so the
 * caller learns the outcome from the request's accepted and text fields.
 */
#include "app/window/text_input_dialog.h"

#include "app/dialogs/dialog_helpers.h"
#include "app/settings/settings.h"
#include "app/window/text_input_request.h"
#include "platform/win/message_box.h"

using namespace platform::win;

namespace {

constexpr int kEditBox = 1298;
constexpr int kPrompt = 1357;

constexpr DialogItemTemplate kTextInputItems[] = {
    {.id = kEditBox, .kind = ControlKind::Edit, .x = 6, .y = 18, .cx = 234, .cy = 14,
     .style = WS_TABSTOP | ES_AUTOHSCROLL},
    {.id = kPrompt, .kind = ControlKind::Static, .x = 6, .y = 6, .cx = 234, .cy = 12, .style = SS_CENTER},
    {.id = IDOK, .kind = ControlKind::DefPushButton, .text = "OK", .x = 72, .y = 38, .cx = 48, .cy = 12,
     .style = WS_TABSTOP},
    {.id = IDCANCEL, .kind = ControlKind::PushButton, .text = "キャンセル", .x = 126, .y = 38, .cx = 48, .cy = 12,
     .style = WS_TABSTOP},
    {.id = -1, .kind = ControlKind::Static, .text = "", .x = 8, .y = 38, .cx = 8, .cy = 8, .style = SS_LEFT},
};

INPUTTEXTINFO* RequestOf(Dialog* dialog) { return reinterpret_cast<INPUTTEXTINFO*>(GetWindowUserData(dialog)); }

}  // namespace

// Centred on the screen: no window is placed relative to another.
const DialogTemplate kTextInputDialogLayout{.id = 118, .font_face = "メイリオ", .font_points = 11, .cx = 246,
                                            .cy = 55, .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, .items = kTextInputItems};

INT_PTR TextInputDialogProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<INPUTTEXTINFO*>(lparam);
      SetWindowUserData(dialog, lparam);
      SetWindowTextA(dialog, GetFileDescription());
      if (request) {
        SetDlgItemTextA(dialog, kPrompt, request->caption.c_str());
        SetDlgItemTextA(dialog, kEditBox, request->text.c_str());
        // A maxLength of 0 sends no limit at all. EM_LIMITTEXT restricts only what is typed, so a
        // longer initial text set above stays whole.
        if (request->maxLength != 0) {
          SendDlgItemMessageA(dialog, kEditBox, EM_LIMITTEXT, static_cast<WPARAM>(request->maxLength), 0);
        }
        // Cleared before a button can be pressed, so every way out other than OK leaves 0.
        request->accepted = 0;
        request->state = INPUTTEXTINFO::kShown;
      }
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        INPUTTEXTINFO* request = RequestOf(dialog);
        // Without its request or edit box the dialog cannot answer; it stays open to be cancelled.
        if (!request || !GetDlgItem(dialog, kEditBox)) return 1;
        // The initial text is overwritten only here; after a cancel it is still in place, so text
        // alone does not tell whether the user answered.
        request->text = GetDlgItemTextA(dialog, kEditBox);
        request->accepted = 1;
        EndDialog(dialog, IDOK);
        return 1;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void RunTextInputDialog(INPUTTEXTINFO& request) {
  ShowModalDialog(kTextInputDialogLayout, nullptr, TextInputDialogProc, reinterpret_cast<LPARAM>(&request));
}
