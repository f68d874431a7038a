/*
 * Drives the modal start-up dialog: two tabs whose page is created when its tab is shown, a start
 * button that stays disabled until the archives are ready, and a key program run as a child
 * process. LauncherDialogProc hands messages to helpers that share one LauncherState with the
 * current page, tab, last command and child. Two timers poll, one for the archives and one for the
 * end of the child. The settings page, page factory and event source come in through setters,
 * which must run before the dialog is shown to affect its first page and refresh.
 */
#include "app/dialogs/launcher_dialog.h"

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/path_resolution.h"
#include "platform/shell/child_process.h"
#include "platform/win/message_box.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/text/text_helpers.h"

using namespace platform::win;

namespace {

constexpr int kStartButton = 1;
constexpr int kTabControl = 1270;
constexpr int kManualLink = 41028;
constexpr int kKeyCustomButton = 1271;
constexpr uintptr_t kKeyProgramTimer = 1;
constexpr uintptr_t kArchiveTimer = 2;
constexpr UINT kTimerPeriodMs = 100;
constexpr UINT kPageDpiChanged = WM_USER + 25;

constexpr const char* kLoadingText = "データを読み込んでいます...";
constexpr const char* kStartText = "ゲームを開始します";
constexpr const char* kInfoTab = "お知らせ";
constexpr const char* kSettingsTab = "環境設定";
constexpr const char* kNoModeQuestion =
    "対応している解像度がありません。\r\nこのままでは動作しないと思われます。\r\n\r\n"
    "　「フルスクリーンで表示」\r\n　「D3D9On12を優先する」\r\n\r\n等を変更してみてください。\r\n\r\n\r\n"
    "このままゲームを起動しますか？";
constexpr const char* kKeyProgramFailed = "キーカスタマイズを起動できませんでした。";
constexpr const char* kErrorCaption = "エラー";

// One launcher at a time.
struct LauncherState {
  Dialog* page = nullptr;
  int tab = 0;
  // Id of the latest WM_COMMAND, stored before dispatch; StartGame passes it to EndDialog as the
  // launcher's end code.
  int last_command = 0;
  // True while the key program's timer runs, so OnDestroy knows whether there is one to kill.
  bool key_timer = false;
  std::unique_ptr<platform::shell::ChildProcess> key_program;
};

LauncherState& State() {
  static LauncherState state;
  return state;
}

LauncherSettingsPage& SettingsPage() {
  static LauncherSettingsPage page;
  return page;
}

LauncherPageFactory page_factory = nullptr;
ArchiveEventSource archive_events = &ArchiveReadyEvents;

// Without a web browser the information page is the bare host area.
INT_PTR BareInfoPageProc(Dialog*, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

// Clears the pointer after the window goes, so WM_DPICHANGED is not posted to a dead page. Does
// nothing without a page.
void DestroyPage() {
  LauncherState& state = State();
  if (state.page) DestroyWindow(state.page);
  state.page = nullptr;
}

// Overwrites state.page without destroying it, so a caller that may have a page must call
// DestroyPage first. The result may be null, for example for the settings tab with no page plugged
// in.
void ShowTab(Dialog* dialog, int tab, LPARAM flag) {
  LauncherState& state = State();
  state.tab = tab;
  state.page = CreateLauncherPage(GetDlgItem(dialog, kTabControl), tab, flag);
}

// Polls without blocking, since the dialog's timer calls it: the wait asks for all events together
// with a timeout of zero. Null entries are skipped, and having nothing to wait for counts as
// ready.
bool ArchivesReady() {
  const auto& events = archive_events();
  if (events.empty()) return true;
  std::vector<platform::sync::Event*> waited;
  waited.reserve(events.size());
  for (const auto& event : events) {
    if (event) waited.push_back(event.get());
  }
  // A timeout keeps the button disabled; other results count as ready.
  return waited.empty() ||
         platform::sync::WaitForEvents(waited, true, 0) != platform::sync::kWaitTimeout;
}

void OnInit(Dialog* dialog) {
  LauncherState& state = State();
  SetWindowTextA(dialog, GetFileDescription());
  DialogControl* tabs = GetDlgItem(dialog, kTabControl);
  TCITEMA item;
  item.mask = TCIF_TEXT;
  item.pszText = kInfoTab;
  SendMessage(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  item.pszText = kSettingsTab;
  SendMessage(tabs, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
  SendMessage(tabs, TCM_SETCURSEL, 0, 0);
  state.page = nullptr;
  // Setting the selection sends no TCN_SELCHANGE, so the first page is created by hand.
  ShowTab(dialog, 0, 0);

  state.last_command = 0;
  if (SettingsPage().refresh_display_page) SettingsPage().refresh_display_page(dialog);

  SetDlgItemTextA(dialog, kStartButton, kLoadingText);
  EnableWindow(GetDlgItem(dialog, kStartButton), false);
  // The first check comes with the first tick, about 100 ms later, even when the archives are
  // ready already.
  SetTimer(dialog, kArchiveTimer, kTimerPeriodMs);
}

void OnTimer(Dialog* dialog, uintptr_t id) {
  LauncherState& state = State();
  // A tick already queued can arrive after the child is released, hence the test of key_program.
  if (id == kKeyProgramTimer && state.key_program && state.key_program->HasEnded()) {
    KillTimer(dialog, kKeyProgramTimer);
    state.key_timer = false;
    state.key_program.reset();
  }
  if (id == kArchiveTimer && ArchivesReady()) {
    SetDlgItemTextA(dialog, kStartButton, kStartText);
    EnableWindow(GetDlgItem(dialog, kStartButton), true);
    KillTimer(dialog, kArchiveTimer);
  }
}

// Ends the launcher unless the resolution list is empty and the user declines to go on; then the
// dialog stays open on the settings tab.
void StartGame(Dialog* dialog) {
  LauncherState& state = State();
  const LauncherSettingsPage& settings = SettingsPage();
  if (settings.mode_list_empty && settings.mode_list_empty()) {
    // Show the display settings before asking, so the user sees what to change.
    if (state.tab != 1) {
      DestroyPage();
      // As in OnInit, selecting the tab sends no notification, so the page is swapped here; flag 1
      // marks a tab switch.
      SendDlgItemMessageA(dialog, kTabControl, TCM_SETCURSEL, 1, 0);
      ShowTab(dialog, 1, 1);
    }
    // No is the default button, so Enter returns to the launcher.
    if (MessageBoxA(nullptr, kNoModeQuestion, nullptr, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
      return;
    }
  }
  EndDialog(dialog, state.last_command);
}

void StartKeyProgram(Dialog* dialog) {
  LauncherState& state = State();
  const std::wstring wide = WidePathFromNarrow(GetResourcePathA(0, "padconfig.exe"));
  const std::string program = platform::fs::resolve_path(platform::codepage::wide_to_file_name(wide)).path;
  // The program is told the launcher's window as a decimal number, as its command line wants.
  const std::string window = std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(dialog)));
  std::unique_ptr<platform::shell::ChildProcess> started = platform::shell::StartProcess(program, {window});
  if (!started) {
    MessageBoxA(nullptr, kKeyProgramFailed, kErrorCaption, MB_ICONEXCLAMATION);
    return;
  }
  // Starting it again drops the earlier ChildProcess, and the timer then follows the new one.
  state.key_program = std::move(started);
  state.key_timer = SetTimer(dialog, kKeyProgramTimer, kTimerPeriodMs) != 0;
}

INT_PTR OnCommand(Dialog* dialog, WPARAM wparam) {
  LauncherState& state = State();
  state.last_command = LOWORD(wparam);
  switch (state.last_command) {
    case kStartButton:
      StartGame(dialog);
      return 1;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return 1;
    case kKeyCustomButton:
      StartKeyProgram(dialog);
      return 1;
    default:
      return 1;
  }
}

INT_PTR OnNotify(Dialog* dialog, const NMHDR* header) {
  if (!header) return 0;
  if (header->idFrom == kTabControl && header->code == TCN_SELCHANGE) {
    DestroyPage();
    // The notification comes after the change, so TCM_GETCURSEL gives the new tab.
    ShowTab(dialog, static_cast<int>(SendDlgItemMessageA(dialog, kTabControl, TCM_GETCURSEL, 0, 0)), 1);
    return 1;
  }
  if (header->idFrom == kManualLink && header->code == NM_CLICK) {
    OpenResourceDocument(3, "manual.pdf");
    return 1;
  }
  return 0;
}

void OnDestroy(Dialog* dialog) {
  LauncherState& state = State();
  if (state.key_timer) KillTimer(dialog, kKeyProgramTimer);
  state.key_timer = false;
  state.key_program.reset();
  state.page = nullptr;
}

}  // namespace

INT_PTR LauncherDialogProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog);
      return 1;
    case WM_TIMER:
      OnTimer(dialog, wparam);
      return 1;
    case WM_NOTIFY:
      return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND:
      return OnCommand(dialog, wparam);
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return 1;
    case WM_DPICHANGED:
      if (State().page) PostMessage(State().page, kPageDpiChanged, wparam, lparam);
      return 1;
    case WM_DESTROY:
      OnDestroy(dialog);
      return 0;
    default:
      return 0;
  }
}

int ShowLauncherDialog() {
  return static_cast<int>(ShowModalDialog(kLauncherDialogLayout, nullptr, &LauncherDialogProc, 0));
}

void SetLauncherSettingsPage(const LauncherSettingsPage& page) { SettingsPage() = page; }

Dialog* CreateLauncherPage(DialogControl* tab, int index, LPARAM flag) {
  // A factory takes over every index, so the built-in pages below are not reached.
  if (page_factory) return page_factory(tab, index, flag);
  if (index == 0) return CreateDialogOnControl(kInfoPageLayout, tab, &BareInfoPageProc, flag);
  const LauncherSettingsPage& settings = SettingsPage();
  if (index == 1 && settings.layout && settings.procedure) {
    return CreateDialogOnControl(*settings.layout, tab, settings.procedure, 0);
  }
  return nullptr;
}

void SetLauncherPageFactory(LauncherPageFactory factory) { page_factory = factory; }

// Null selects the default source, so ArchivesReady can call archive_events unchecked.
void SetLauncherArchiveEvents(ArchiveEventSource source) { archive_events = source ? source : &ArchiveReadyEvents; }
