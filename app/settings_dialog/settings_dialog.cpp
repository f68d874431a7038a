/*
 * Runs a modal dialog whose tabs each host a child page, with one page in existence at a time. A
 * static table ties each tab to a menu command, a layout and a procedure, and pages must be
 * registered there before their tab can show anything. Opening the dialog picks the tab of the
 * command and creates its page. A tab change destroys the old page first and then creates the
 * next, and closing destroys the last one, so a page's WM_DESTROY handling is its moment to store
 * settings.
 */
#include "app/settings_dialog/settings_dialog.h"

#include "app/dialogs/dialog_layouts.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"

#include "app/settings_dialog/window_names.h"

namespace {

constexpr int kCloseButton = 1;
constexpr int kTabControl = 1270;

struct PageSlot {
  int command;
  const char* tab_text;
  const DialogTemplate* layout;
  DLGPROC procedure;
};

// The table is a function-local static, built at the first call, so a page can register itself
// whatever the order of static initialisation elsewhere.
PageSlot (&Pages())[kSettingsPageCount] {
  static PageSlot pages[kSettingsPageCount] = {
      {41012, "サウンド", &kSoundPageLayout, nullptr},
      {41013, "メッセージ", &kMessagePageLayout, nullptr},
      {41015, "ボイス", &kVoicePageLayout, nullptr},
      {41014, "その他", &kOtherSettingsPageLayout, nullptr},
      {41011, "動作環境", &kSystemInfoPageLayout, nullptr},
  };
  return pages;
}

// One settings dialog at a time.
struct DialogState {
  Dialog* page = nullptr;
  int tab = 0;
};

DialogState& TabsState() {
  static DialogState state;
  return state;
}

// The pointer is cleared before DestroyWindow because that call runs the page's WM_DESTROY at
// once. Code running there sees no current page, and a second call does nothing.
void DestroyCurrentPage() {
  DialogState& state = TabsState();
  Dialog* page = state.page;
  state.page = nullptr;
  if (page) DestroyWindow(page);
}

void ShowTab(Dialog* dialog, int tab) {
  DialogState& state = TabsState();
  state.tab = tab;
  state.page = CreateSettingsPage(GetDlgItem(dialog, kTabControl), Pages()[tab].command);
}

void OnTabsInit(Dialog* dialog, LPARAM command) {
  DialogControl* tabs = GetDlgItem(dialog, kTabControl);
  for (int i = 0; i < kSettingsPageCount; ++i) {
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = Pages()[i].tab_text;
    SendMessage(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // The lookup searches the table because the command numbers do not follow tab order: 41015 is
  // tab 2 while 41014 is tab 3.
  const int tab = SettingsTabOfCommand(static_cast<int>(command));
  SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  TabsState().page = nullptr;
  ShowTab(dialog, tab);
}

INT_PTR OnNotify(Dialog* dialog, const NMHDR* header) {
  if (!header || header->idFrom != kTabControl || header->code != TCN_SELCHANGE) return 0;
  DestroyCurrentPage();
  const LRESULT selected = SendDlgItemMessageA(dialog, kTabControl, TCM_GETCURSEL, 0, 0);
  // TCM_GETCURSEL gives -1 when no tab is selected; the old page is gone by then and none replaces
  // it.
  if (selected >= 0 && selected < kSettingsPageCount) ShowTab(dialog, static_cast<int>(selected));
  return 1;
}

}  // namespace

void SetSettingsDialogPage(int index, const DialogTemplate* layout, DLGPROC procedure) {
  if (index < 0 || index >= kSettingsPageCount) return;
  Pages()[index].layout = layout;
  Pages()[index].procedure = procedure;
}

int SettingsTabOfCommand(int command) {
  for (int i = 0; i < kSettingsPageCount; ++i) {
    if (Pages()[i].command == command) return i;
  }
  return 0;
}

Dialog* CreateSettingsPage(DialogControl* tab, int command) {
  for (const PageSlot& slot : Pages()) {
    if (slot.command != command) continue;
    if (!slot.layout || !slot.procedure) return nullptr;
    return CreateDialogOnControl(*slot.layout, tab, slot.procedure, 0);
  }
  return nullptr;
}

Dialog* CurrentSettingsPage() { return TabsState().page; }

INT_PTR SettingsDialogProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnTabsInit(dialog, lparam);
      return 1;
    case WM_NOTIFY:
      return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND:
      if (LOWORD(wparam) == kCloseButton || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    case WM_DESTROY:
      // The page is destroyed with the dialog and stores its settings then.
      DestroyCurrentPage();
      return 0;
    default:
      return 0;
  }
}

// ShowModalDialog returns after EndDialog, so dialog-box mode is already off when the closing
// message is queued. Without a main window nothing is posted.
void OpenSettingsDialog(int command) {
  EnableDialogBoxLogged(true);
  ShowModalDialog(kSettingsDialogLayout, nullptr, &SettingsDialogProc, command);
  EnableDialogBoxLogged(false);
  if (mainWindow) PostMessage(mainWindow, kSettingsClosedMessage, 0, 0);
}

void InitSettingsPage(Dialog* page, std::span<const HintEntry> table) {
  ReparentToGrandparent(page);
  AttachHints(page, table);
}

bool ConfirmPageReset() {
  return MessageBoxA(nullptr, "このページの設定を全て初期設定に戻しますか？", "確認",
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
