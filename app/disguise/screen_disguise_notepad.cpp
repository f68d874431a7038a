// The memo pad disguises: in a window, a memo dialog over the main window's client area with
// the memo menu on the main window; in full screen, a memo dialog over the whole screen run
// modally until it closes, the game's frames suspended meanwhile.
#include <memory>

#include "app/dialogs/dialog_font.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/window/menu_data.h"
#include "app/disguise/screen_disguise.h"
#include "app/disguise/screen_disguise_memo.h"
#include "app/window/window_messages.h"
#include "platform/win/dialog_accelerators.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace {

namespace win = platform::win;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

constexpr UINT kCaretToEndMessage = 0x40F;    // WM_USER + 15
constexpr UINT kFitToMainWindowMessage = 0x410;  // WM_USER + 16
constexpr const char* kNotepadTitle = "無題 - メモ帳";
constexpr const char* kQuestionCaption = "メモ帳";
constexpr const char* kMemoFontFace = "ＭＳ ゴシック";
constexpr int kMemoFontSize = 14;

constexpr UINT kMemoEditStyle =
    win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::ES_AUTOHSCROLL | win::ES_WANTRETURN | win::WS_TABSTOP;
constexpr win::DialogItemTemplate kNotepadItems[] = {
    {kMemoEditId, win::ControlKind::Edit, nullptr, 0, 0, 315, 185, kMemoEditStyle},
};
// The window memo pad lies over the main window, which the dialog model cannot hold as a parent:
// it is a window of its own that follows the main window's client area.
const win::DialogTemplate kWindowNotepadLayout{123, nullptr, "MS Shell Dlg", 8, 0, 0, 316, 186, win::WS_VISIBLE,
                                               kNotepadItems};
// The caption has a minimize box, but the dialog procedure swallows the minimize, move and size
// commands, so the pad keeps covering the screen.
const win::DialogTemplate kFullScreenNotepadLayout{
    122,           nullptr, "MS Shell Dlg", 8, 0, 0, 316, 186,
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX, kNotepadItems};

bool IsMemoCommand(uint32_t id) {
  return id == command::kQuit || id == command::kDisguise || id == command::kDisguiseRestore;
}

CDialogFont& MemoFont() {
  static CDialogFont font;
  return font;
}

void SetMemoFont(win::Dialog* dialog) {
  MemoFont().Attach(win::GetDlgItem(dialog, kMemoEditId), kMemoFontFace, kMemoFontSize);
}

// The edit is the dialog's single control, so it takes the whole client area; this has to run
// again after each change of the dialog's size.
void FitEditToDialog(win::Dialog* dialog) {
  win::RECT client;
  win::GetClientRect(dialog, &client);
  win::SetWindowPos(win::GetDlgItem(dialog, kMemoEditId), 0, 0, client.right - client.left,
                    client.bottom - client.top, win::SWP_NOZORDER);
}

void CaretToEnd(win::Dialog* dialog) {
  const auto length = win::GetWindowTextW(win::GetDlgItem(dialog, kMemoEditId)).size();
  // Equal start and end make an empty selection, which is just the caret: a text of 12 characters
  // gives 12, 12.
  win::SendDlgItemMessageA(dialog, kMemoEditId, win::EM_SETSEL, length, static_cast<LPARAM>(length));
}

// Null until WM_INITDIALOG has stored the pointer. The cast is unchecked, so each dialog procedure
// must name the same class whose address was passed when its dialog was created.
template <typename Disguise>
Disguise* DisguiseOf(win::Dialog* dialog) {
  return reinterpret_cast<Disguise*>(win::GetWindowUserData(dialog));
}

// Runs the modeless pad. It answers 1 for messages it has dealt with and 0 to leave the rest to
// the dialog's default handling.
win::INT_PTR NotepadWindowDialogProc(win::Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case win::WM_INITDIALOG: {
      auto* disguise = reinterpret_cast<TDISGUISE_NOTEPAD_WINDOW*>(lparam);
      win::SetWindowUserData(dialog, lparam);
      win::SetWindowTextA(dialog, kNotepadTitle);
      SetMemoFont(dialog);
      // Sent, not posted, so the pad has its final size before the text goes in.
      win::SendMessage(dialog, kFitToMainWindowMessage, 0, 0);
      LoadMemo(dialog);
      // Posted so that it runs after initialization has returned, when the initial focus can no
      // longer change the selection.
      win::PostMessage(dialog, kCaretToEndMessage, 0, 0);
      // The pad is modeless but holds dialog-box mode for as long as it exists. The flag on the
      // disguise records that the mode is still to be switched off, by WM_DESTROY or by the
      // destructor, whichever comes first.
      EnableDialogBoxLogged(true);
      disguise->setDialogBoxMode(true);
      return 1;
    }
    case kFitToMainWindowMessage: {
      win::RECT client;
      // When the main window has no rectangle to give, the pad stays where it is and just the edit
      // is fitted again.
      if (win::GetWindowRect(mainWindow, &client)) {
        win::SetWindowPos(dialog, client.left, client.top, client.right - client.left, client.bottom - client.top,
                          win::SWP_NOZORDER);
      }
      FitEditToDialog(dialog);
      return 1;
    }
    case kCaretToEndMessage:
      CaretToEnd(dialog);
      return 1;
    case win::WM_COMMAND:
      // A high word of 1 marks a command that came from an accelerator key. It is passed on with a
      // high word of 0, so the main window sees it as a menu choice.
      if (win::HIWORD(wparam) == 1 && IsMemoCommand(win::LOWORD(wparam))) {
        win::PostMessage(mainWindow, win::WM_COMMAND, win::LOWORD(wparam), 0);
        return 1;
      }
      if (win::LOWORD(wparam) == win::IDCANCEL) {
        win::SendMessage(dialog, win::WM_CLOSE, 0, 0);
        return 1;
      }
      return 0;
    // Escape and the close box quit the game after the memo pad's own question; the memo is
    // saved when the main window takes this dialog down with it.
    case win::WM_CLOSE:
      // An answer of 1 keeps the pad open. Otherwise the main window is told to close by a posted
      // message, so that this handler has returned before the dialog is taken down.
      if (auto* disguise = DisguiseOf<TDISGUISE_NOTEPAD_WINDOW>(dialog);
          disguise != nullptr && disguise->AskQuit(dialog, kQuestionCaption, 0, false) != 1) {
        win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
      }
      return 1;
    case win::WM_DESTROY: {
      // WM_DESTROY reaches a dialog before its child controls are destroyed, so the edit's text
      // can still be read here.
      SaveMemo(dialog);
      MemoFont().Release();
      if (auto* disguise = DisguiseOf<TDISGUISE_NOTEPAD_WINDOW>(dialog)) {
        if (disguise->dialogBoxMode()) {
          EnableDialogBoxLogged(false);
          disguise->setDialogBoxMode(false);
        }
        // The disguise must drop its pointer to the dialog, or its destructor would destroy the
        // same window a second time.
        disguise->forgetDialog();
      }
      return 1;
    }
    default:
      return 0;
  }
}

win::INT_PTR NotepadFullScreenDialogProc(win::Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* disguise = DisguiseOf<TDISGUISE_NOTEPAD_FULLSCREEN>(dialog);
  switch (message) {
    case win::WM_INITDIALOG: {
      disguise = reinterpret_cast<TDISGUISE_NOTEPAD_FULLSCREEN*>(lparam);
      win::SetWindowUserData(dialog, lparam);
      // Stored here because DialogBoxParamA returns only after the dialog has closed, while the
      // questions, Remove and FilterMessage need the pointer as long as it is open.
      disguise->setDialog(dialog);
      // The modal loop stands for the memo pad's own loop, which translates its accelerators.
      win::SetDialogAccelerators(dialog, LoadAcceleratorResource(kDisguiseAcceleratorResource));
      win::SetWindowTextA(dialog, kNotepadTitle);
      SetMemoFont(dialog);
      if (win::GetWindowRect(mainWindow, &disguise->keptRect)) {
        const win::RECT& kept = disguise->keptRect;
        win::SetWindowPos(dialog, kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top,
                          win::SWP_NOZORDER);
      }
      FitEditToDialog(dialog);
      LoadMemo(dialog);
      win::PostMessage(dialog, kCaretToEndMessage, 0, 0);
      return 1;
    }
    case kCaretToEndMessage:
      CaretToEnd(dialog);
      return 1;
    case win::WM_SYSCOMMAND: {
      // The low four bits of a system command carry extra detail and must be masked off: dragging
      // the caption sends 0xF012, which becomes 0xF010, SC_MOVE. Returning true swallows the
      // command.
      const UINT request = static_cast<UINT>(wparam) & 0xFFF0;
      return request == win::SC_SIZE || request == win::SC_MOVE || request == win::SC_MINIMIZE ||
             request == win::SC_MAXIMIZE;
    }
    case win::WM_COMMAND: {
      const uint32_t id = win::LOWORD(wparam);
      if (id == command::kDisguise || id == command::kDisguiseRestore) {
        // Restoring needs no message to the main window: ending the dialog lets
        // RunFullScreenNotepad go on and delete the disguise.
        if (disguise->AskRestore(dialog, kQuestionCaption, 0, false) != 1) win::EndDialog(dialog, 0);
        return 1;
      }
      if (id == win::IDCANCEL || id == command::kQuit) {
        win::SendMessage(dialog, win::WM_CLOSE, 0, 0);
        return 1;
      }
      return 0;
    }
    case win::WM_CLOSE:
      if (disguise->AskQuit(dialog, kQuestionCaption, 0, false) != 1) {
        // Posted before the dialog ends, so the request waits in the queue instead of closing the
        // main window from inside this handler.
        win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
        win::EndDialog(dialog, 0);
      }
      return 1;
    case win::WM_DESTROY:
      // Without a stored disguise WM_INITDIALOG never ran, so there is no memo to save.
      if (disguise != nullptr) {
        SaveMemo(dialog);
        disguise->setClosed();
        disguise->setDialog(nullptr);
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ---- the memo pad in a window -------------------------------------------------------------------

TDISGUISE_NOTEPAD_WINDOW::~TDISGUISE_NOTEPAD_WINDOW() {
  // The old menu goes back before the memo menu is destroyed, so the main window never holds a
  // destroyed menu. The null check covers a Start that failed before it touched the menu.
  if (menuOwner_ != nullptr && win::IsWindow(menuOwner_)) {
    win::SetMenu(menuOwner_, savedMenu_);
    win::DrawMenuBar(menuOwner_);
  }
  // A main window destroyed meanwhile took the memo menu with it.
  if (notepadMenu_ != nullptr && win::IsMenu(notepadMenu_)) win::DestroyMenu(notepadMenu_);
  // Destroying the dialog runs its WM_DESTROY handler, which saves the memo and calls back into
  // this object, so it has to happen while the members are still alive.
  if (dialog_ != nullptr) win::DestroyWindow(dialog_);
  // Still set only if the WM_DESTROY handler did not run or had no disguise to reach; the check
  // keeps the mode from being switched off twice.
  if (dialogBoxModeOn_) {
    EnableDialogBoxLogged(false);
    dialogBoxModeOn_ = false;
  }
  if (win::IsWindow(mainWindow)) win::SetForegroundWindow(mainWindow);
}

bool TDISGUISE_NOTEPAD_WINDOW::Start() {
  // Must come before the dialog is created: WM_INITDIALOG calls LoadMemo from inside
  // CreateDialogParamA, and a flag left from an earlier disguise would leave the pad empty.
  ForgetMemoLoaded();
  dialog_ = win::CreateDialogParamA(kWindowNotepadLayout, nullptr, NotepadWindowDialogProc,
                                    reinterpret_cast<LPARAM>(this));
  if (dialog_ == nullptr) return false;
  win::SetDialogAccelerators(dialog_, LoadAcceleratorResource(kDisguiseAcceleratorResource));
  // Without a main window the pad still starts, just with no menu to swap.
  if (win::IsWindow(mainWindow)) {
    menuOwner_ = mainWindow;
    savedMenu_ = win::GetMenu(mainWindow);
    notepadMenu_ = LoadMenuResource(kNotepadMenuResource);
    win::SetMenu(mainWindow, notepadMenu_);
    win::DrawMenuBar(mainWindow);
  }
  return true;
}

// The owner passed in is ignored: the question always belongs to the memo pad, so that it appears
// over it. An icon of 0 stands for the notepad icon.
int TDISGUISE_NOTEPAD_WINDOW::AskRestore(win::Dialog*, const char* caption, int icon, bool taskbar) {
  return TDISGUISE_NOTEPAD::AskRestore(dialog_, caption, icon != 0 ? icon : kNotepadIcon, taskbar);
}

int TDISGUISE_NOTEPAD_WINDOW::AskQuit(win::Dialog*, const char* caption, int icon, bool taskbar) {
  return TDISGUISE_NOTEPAD::AskQuit(dialog_, caption, icon != 0 ? icon : kNotepadIcon, taskbar);
}

// The pad is not a child of the main window, so it does not follow a resize by itself.
void TDISGUISE_NOTEPAD_WINDOW::OnMainWindowSized() {
  if (dialog_ != nullptr) win::SendMessage(dialog_, kFitToMainWindowMessage, 0, 0);
}

bool TDISGUISE_NOTEPAD_WINDOW::Cover() { return false; }

// ---- the memo pad in full screen ------------------------------------------------------------------

int TDISGUISE_NOTEPAD_FULLSCREEN::AskRestore(win::Dialog*, const char* caption, int icon, bool taskbar) {
  return TDISGUISE_NOTEPAD::AskRestore(dialog_, caption, icon != 0 ? icon : kNotepadIcon, taskbar);
}

int TDISGUISE_NOTEPAD_FULLSCREEN::AskQuit(win::Dialog*, const char* caption, int icon, bool taskbar) {
  return TDISGUISE_NOTEPAD::AskQuit(dialog_, caption, icon != 0 ? icon : kNotepadIcon, taskbar);
}

bool TDISGUISE_NOTEPAD_FULLSCREEN::Remove() {
  // The memo pad's own loop deletes this disguise once its dialog has closed.
  if (dialog_ != nullptr) {
    // Deleting the disguise here would leave the dialog procedure with a dangling pointer when
    // WM_DESTROY arrives.
    win::EndDialog(dialog_, 0);
    return true;
  }
  return TDISGUISE_NOTEPAD::Remove();
}

// While the pad is open, the main window's activation messages give false; deactivation and
// everything else give true. WM_ACTIVATE keeps its state in the low word of wparam, WM_ACTIVATEAPP
// uses wparam as a plain yes or no.
bool TDISGUISE_NOTEPAD_FULLSCREEN::FilterMessage(HWND, uint32_t message, uintptr_t wparam, intptr_t) {
  if (dialog_ == nullptr) return true;
  if (message == win::WM_ACTIVATE && win::LOWORD(wparam) != win::WA_INACTIVE) return false;
  if (message == win::WM_ACTIVATEAPP && wparam != 0) return false;
  return true;
}

bool RunFullScreenNotepad() {
  // Refuses to start over another disguise or when the game runs in a window.
  if (CurrentDisguise() != nullptr || isWindowed != 0) return false;
  auto owned = std::make_unique<TDISGUISE_NOTEPAD_FULLSCREEN>();
  // Taken before the move below, which leaves the unique pointer empty.
  TDISGUISE_NOTEPAD_FULLSCREEN* notepad = owned.get();
  ForgetMemoLoaded();
  MakeDisguiseCurrent(std::move(owned));
  EnableDialogBoxLogged(true);
  // The modal loop stands for the memo pad's own message loop: the game's frames wait for it.
  win::DialogBoxParamA(kFullScreenNotepadLayout, nullptr, NotepadFullScreenDialogProc,
                       reinterpret_cast<LPARAM>(notepad));
  EnableDialogBoxLogged(false);
  // Safe to delete only now: the dialog has closed, and its procedure used this object up to
  // WM_DESTROY.
  TakeCurrentDisguise().reset();
  if (win::IsWindow(mainWindow)) win::SetForegroundWindow(mainWindow);
  return true;
}
