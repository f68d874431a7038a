// The disguise's yes/no question, in a small dialog of its own so that it looks like the
// disguise's program rather than the game.
#include <string>

#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/disguise/screen_disguise.h"
#include "app/settings/settings.h"
#include "platform/win/end_session.h"
#include "platform/win/message_box.h"

namespace {

namespace win = platform::win;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

constexpr int kQuestionTextId = 1298;
constexpr int kQuestionBackgroundId = 1299;
constexpr UINT kQuestionStyle = win::DS_CENTER | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU;

constexpr win::DialogItemTemplate kQuestionItems[] = {
    {kQuestionBackgroundId, win::ControlKind::Static, nullptr, 0, 0, 137, 24, win::SS_WHITERECT},
    {kQuestionTextId, win::ControlKind::Static, nullptr, 5, 8, 125, 10, win::SS_SIMPLE},
    {win::IDYES, win::ControlKind::PushButton, "はい(&Y)", 16, 28, 47, 11, win::WS_TABSTOP},
    {win::IDNO, win::ControlKind::DefPushButton, "いいえ(&N)", 73, 28, 46, 11, win::WS_TABSTOP},
};
// Every system this runs on has the newer look, so the older systems' layout is not needed.
const win::DialogTemplate kQuestionLayout{120, nullptr, "メイリオ", 8, 0, 0, 137, 44, kQuestionStyle,
                                          kQuestionItems};

struct Question {
  const char* text;
  const char* caption;
};

win::INT_PTR QuestionDialogProc(win::Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case win::WM_INITDIALOG: {
      const auto* question = reinterpret_cast<const Question*>(lparam);
      win::SetWindowTextA(dialog, question->caption);
      win::SetDlgItemTextA(dialog, kQuestionTextId, question->text);
      return 0;  // the focus stays where the layout put it
    }
    case win::WM_COMMAND: {
      const int id = win::LOWORD(wparam);
      if (id == win::IDYES || id == win::IDNO) {
        win::EndDialog(dialog, id);
        return 1;
      }
      // Closing the box (Escape, the close button) answers No, the safe answer.
      if (id == win::IDCANCEL) {
        win::EndDialog(dialog, win::IDNO);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int AskDisguiseQuestion(TDISGUISE* disguise, const char* text, win::Dialog* owner, const char* caption,
                        int icon, bool taskbar) {
  (void)icon;     // window icons are the window manager's
  (void)taskbar;  // every dialog window has its own taskbar entry here
  std::string shownCaption;
  if (caption != nullptr) {
    shownCaption = caption;
  } else if (disguise != nullptr && disguise->caption() != nullptr) {
    shownCaption = disguise->caption();
  } else {
    shownCaption = GetFileDescription();
  }
  const Question question{text != nullptr ? text : "", shownCaption.c_str()};

  EnableDialogBoxLogged(true);
  win::INT_PTR answer =
      win::DialogBoxParamA(kQuestionLayout, owner, QuestionDialogProc, reinterpret_cast<LPARAM>(&question));
  // A question ended by the end of the session is not asked again in a box of the system's, which
  // no signal could end.
  if (answer != win::IDYES && answer != win::IDNO && !win::EndSessionRequested()) {
    answer = win::MessageBoxA(mainWindow, question.text, question.caption, win::MB_YESNO | win::MB_DEFBUTTON2);
  }
  EnableDialogBoxLogged(false);
  return answer == win::IDNO ? win::IDNO : win::IDYES;
}
