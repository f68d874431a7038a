// The main window's menu and accelerator commands (WM_COMMAND).
#include <string>

#include "app/dialogs/dialog_font.h"
#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/window/web_links.h"
#include "app/window/window_handlers.h"
#include "app/window/window_messages.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/create_folders.h"
#include "platform/fs/path_resolution.h"
#include "platform/win/cursor.h"
#include "platform/win/key_state.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

using namespace platform::win;

namespace {

constexpr const char* kLeaveFullscreenCaption = "警告！";
// Warns that fullscreen will be left, asks whether that is all right, and recommends saving first
// because operation may become unstable.
constexpr const char* kLeaveFullscreenText =
    "フルスクリーンモードが解除されますがよろしいですか？\n"
    "動作が不安定になることがありますのでセーブをお奨めします。";

// Shows a dialog over the game with the game paused.
class DialogBoxScope {
 public:
  // Constructor and destructor pair the two calls on every way out of a block, early returns
  // included. Copying is deleted because a copy would run EnableDialogBox(false) a second time.
  DialogBoxScope() { EnableDialogBox(true); }
  ~DialogBoxScope() { EnableDialogBox(false); }
  DialogBoxScope(const DialogBoxScope&) = delete;
  DialogBoxScope& operator=(const DialogBoxScope&) = delete;
};

// Meant to run after a modal dialog has closed: it passes on the value paused has at that moment,
// so a DialogBoxScope must have ended first.
void ResyncInput() {
  InputService& input = *Services().input;
  if (input.exists()) input.sync_key_state(paused != 0);
}

// While a disguise is up only quitting and ending the disguise do anything.
bool AllowedDuringDisguise(uint32_t id) {
  return id == command::kQuit || id == command::kDisguise || id == command::kDisguiseRestore;
}

// The first range runs through the numbered, automatic and suspended load ids in one test, so it
// relies on their order: 40305 passes as a load, 40405 as a save, and 40350 is neither.
bool IsSlotCommand(uint32_t id) {
  return (id >= command::kLoadSlotFirst && id <= command::kLoadSuspended) ||
         (id >= command::kSaveSlotFirst && id <= command::kSaveSlotLast);
}

std::wstring ToWide(const std::string& text) {
  std::wstring wide;
  platform::codepage::to_wide(text, platform::codepage::kShiftJis, wide);
  return wide;
}

// The address or document a link command opens; empty for other commands.
std::wstring LinkTarget(uint32_t id) {
  if (id == command::kManual) {
    // The path is resolved in its narrow file-name form and then widened again, because the shell
    // call takes a wide string.
    const std::string path = platform::codepage::wide_to_file_name(WidePathFromNarrow(GetResourcePathA(3, "manual.pdf")));
    return platform::codepage::file_name_to_wide(platform::fs::resolve_path(path).path);
  }
  const char* address = WebLinkAddress(id);
  return address ? ToWide(address) : std::wstring();
}

LRESULT OpenLink(HWND window, WPARAM wparam, LPARAM lparam, const std::wstring& target) {
  // The disguise is tested first, so the fullscreen question never appears while one is up. A
  // refusal hands the command to the default procedure.
  if (Services().disguise->active() || !LeaveFullscreenForDesktop(window)) {
    return DefWindowProc(window, WM_COMMAND, wparam, lparam);
  }
  Services().shell->open_with_shell(target);
  return 0;
}

void OpenSettings(HWND window, uint32_t id) {
  {
    DialogBoxScope dialog;
    Services().shell->open_settings_dialog(static_cast<int>(id));
  }
  PostMessage(window, kSettingsChangedMessage, 0, 0);
  ResyncInput();
}

// The values are 0 for BMP, 1 for JPEG and 3 for PNG; 3 is also what is passed as the default.
// UpdateMenuState compares against the same numbers for its check marks.
void SetCaptureFormat(int format) {
  CaptureFormat = format;
  WriteSettingUnlessDefault(format, 3, kMainSettingsKey, "CaptureFormat");
}

void SaveScreenshotCommand(bool post) {
  const WindowServices& services = Services();
  services.sound->play_effect("se005");
  std::wstring path;
  const bool saved = services.cursor->save_screenshot(&path);
  // The picture is already saved here, so a failed condition only skips the upload dialog.
  if (!post || !saved || !ConnectNetwork || !services.scenario->state().postingAllowed) return;
  std::string ansiPath;
  platform::codepage::from_wide(path, platform::codepage::kAnsi, ansiPath);
  DialogBoxScope dialog;
  services.shell->screenshot_upload_dialog(ansiPath);
}

void OpenScreenshotFolder(HWND window) {
  // Asked before anything else, so a No leaves the disk untouched.
  if (!LeaveFullscreenForDesktop(window)) return;
  const wchar_t* folder = GetResourcePathW(0, L"ss");
  const std::string native = platform::fs::resolve_path(platform::codepage::wide_to_utf8(folder)).path;
  uint32_t error = 0;
  platform::fs::create_folder_chain(native, error);
  Services().shell->open_with_shell(platform::codepage::utf8_to_wide(native));
}

void SystemMenuCommand() {
  const WindowServices& services = Services();
  if (!services.scenario->state().systemMenuAllowed) return;
  const bool toggled = services.menus->toggle_system_menu();
  services.sound->play_effect(toggled ? "se001" : "se003");
}

void EndDisguiseCommand(HWND window) {
  DisguiseService& disguise = *Services().disguise;
  if (disguise.active()) disguise.end_if_allowed();
  // Asks again because end_if_allowed may leave the disguise up, in which case the game's pause
  // state must not change. The branch also runs when no disguise was active to begin with.
  if (!disguise.active()) {
    paused = 0;
    CloseImeIfOpen(window);
  }
  // Comes last because it passes on paused, which may just have been cleared.
  ResyncInput();
}

void ShowPopupMenuCommand(HWND window) {
  if (!popupSubMenu) return;
  Services().sound->play_effect("se001");
  POINT cursor;
  GetCursorPos(&cursor);
  // Tracking the menu blocks until it closes, so the scope covers the whole time it is open. The
  // chosen item is not returned here but arrives at the window as its own WM_COMMAND.
  DialogBoxScope dialog;
  TrackPopupMenu(popupSubMenu, TPM_CENTERALIGN | TPM_NOANIMATION, cursor.x, cursor.y, window);
}

// Settings from the menu: the Enter key that chose the item must be up first, or the dialog
// would take it.
void SettingsFromMenu(HWND window) {
  // A negative result means the key is down right now. The command is posted to itself again, so
  // other messages are still handled while waiting for the release.
  if (GetAsyncKeyState(VK_RETURN) < 0) {
    PostMessage(window, WM_COMMAND, command::kSettings, 0);
    return;
  }
  MSG dropped;
  // The empty body is intended: the loop throws away keyboard messages still queued, such as those
  // of the Enter key.
  while (PeekMessage(&dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  OpenSettings(window, command::kSettings);
}

void ToggleBattleText(HWND window) {
  // Any nonzero value becomes 0, so the setting is 0 or 1 after the first toggle.
  BtlTextVisible = BtlTextVisible ? 0 : 1;
  WriteSettingUnlessDefault(BtlTextVisible, 1, kMainSettingsKey, "BtlTextVisible");
  PostMessage(window, kSettingsChangedMessage, 0, 0);
}

}  // namespace

bool LeaveFullscreenForDesktop(HWND window) {
  if (isWindowed) return true;
  int answer = 0;
  {
    DialogBoxScope dialog;
    // MB_DEFBUTTON2 makes No the default, so a stray Enter keeps fullscreen.
    answer = MessageBoxA(window, kLeaveFullscreenText, kLeaveFullscreenCaption,
                         MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  }
  if (answer != IDYES) return false;
  SwitchDisplayMode(0);
  return true;
}

// Tries links first, then the disguise filter, then slot commands, then the switch. Links may come
// before the filter because OpenLink checks the disguise itself. A command refused by the filter
// or unknown to the switch gets the default procedure's result; the others return 0.
LRESULT HandleCommand(HWND window, WPARAM wparam, LPARAM lparam) {
  const uint32_t id = LOWORD(wparam);
  const uint16_t code = HIWORD(wparam);
  if (const std::wstring target = LinkTarget(id); !target.empty()) {
    return OpenLink(window, wparam, lparam, target);
  }
  const WindowServices& services = Services();
  if (services.disguise->active() && !AllowedDuringDisguise(id)) {
    return DefWindowProc(window, WM_COMMAND, wparam, lparam);
  }
  if (IsSlotCommand(id)) {
    // The high word picks the mode: 1 loads, -1 saves, and any other value, such as the 0 of a
    // plain menu choice, gives 0. For example, id 40405 with high word 0x7F01 is passed on as slot
    // command 40405 with mode -1.
    const int mode = code == kSlotModeLoadCode ? 1 : (code == kSlotModeSaveCode ? -1 : 0);
    services.menus->handle_save_load_hotkey(static_cast<int>(id), mode, 0);
    return 0;
  }
  switch (id) {
    case command::kQuickLoad:
      // Quick load and quick save reuse the first slot id of their range; the third argument, -1
      // here and 0 for slot commands, is what sets them apart.
      services.menus->handle_save_load_hotkey(command::kLoadSlotFirst, 1, -1);
      break;
    case command::kQuickSave:
      services.menus->handle_save_load_hotkey(command::kSaveSlotFirst, -1, -1);
      break;
    case command::kReturnToTitle:
      services.menus->confirm_return_to_title();
      break;
    case command::kQuit:
      // Must be set before the message, since SendMessage returns only after WM_CLOSE has been
      // handled. HandleActivation also reads it and leaves a fullscreen window alone from then on.
      closing = 1;
      SendMessage(window, WM_CLOSE, 0, 0);
      break;
    case command::kToggleScreenMode:
      // Saved before the toggle is requested, while the switch cannot yet have changed the
      // window's rectangle.
      SaveWindowRect();
      RequestDisplayModeToggle();
      break;
    case command::kSaveScreenshot:
      SaveScreenshotCommand(false);
      break;
    case command::kSaveAndPostScreenshot:
      SaveScreenshotCommand(true);
      break;
    case command::kCaptureJpeg:
      SetCaptureFormat(1);
      break;
    case command::kCapturePng:
      SetCaptureFormat(3);
      break;
    case command::kCaptureBmp:
      SetCaptureFormat(0);
      break;
    case command::kOpenScreenshotFolder:
      OpenScreenshotFolder(window);
      break;
    case command::kSettingsF7:
    case command::kSettingsF8:
    case command::kSettingsF9:
    case command::kSettingsF10:
    case command::kSettingsF11:
    case command::kSettingsPage2:
      OpenSettings(window, id);
      break;
    case command::kToggleFrameRate:
      services.cursor->toggle_frame_rate_overlay();
      break;
    case command::kToggleSkip:
      services.scenario->toggle_skip();
      break;
    case command::kToggleAuto:
      services.scenario->toggle_auto_mode();
      break;
    case command::kBacklog:
      services.scenario->open_backlog();
      break;
    case command::kSystemMenu:
      SystemMenuCommand();
      break;
    case command::kSupportMail:
      if (LeaveFullscreenForDesktop(window)) services.shell->send_support_mail();
      break;
    case command::kDisguise:
      if (CanToggleDisguise(services.disguise->active(), isWindowed != 0)) services.disguise->toggle();
      break;
    case command::kAbout: {
      {
        DialogBoxScope dialog;
        services.shell->about_dialog();
      }
      ResyncInput();
      break;
    }
    case command::kDisguiseRestore:
      if (CanToggleDisguise(services.disguise->active(), isWindowed != 0)) EndDisguiseCommand(window);
      break;
    case command::kRestartScript:
      services.scenario->restart_game_script();
      break;
    case command::kShowPopupMenu:
      ShowPopupMenuCommand(window);
      break;
    case command::kPopupBack:
      // Choosing an item closes the popup menu by itself, so only the sound is left to do.
      services.sound->play_effect("se002");
      break;
    case command::kSettings:
      SettingsFromMenu(window);
      break;
    case command::kToggleBattleText:
      ToggleBattleText(window);
      break;
    default:
      return DefWindowProc(window, WM_COMMAND, wparam, lparam);
  }
  return 0;
}
