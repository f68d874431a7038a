/*
 * Hides the main window behind a tray icon, then restores it or quits the game on clicks on that
 * icon. Start hides the window and adds the icon through the TrayIconHost in use; clicks come back
 * to the main window as a callback message, which FilterMessage hands to OnTrayMessage. With no
 * host installed, a small captioned window plays the icon. The destructor shows the main window
 * again, unless a quit chosen while it was hidden has cleared showAgain_.
 */
#include "app/disguise/screen_disguise_tray.h"

#include <memory>

#include "app/window/main_window.h"
#include "app/window/menu_data.h"
#include "app/disguise/screen_disguise.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "platform/win/cursor.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

namespace win = platform::win;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

constexpr size_t kTipCapacity = 127;
constexpr const char* kTrayWindowClass = "marrowen_1_tray";

// The tip's first 127 bytes, never ending inside a double-byte character.
std::string TrayTip() {
  const std::string description = GetFileDescription();
  size_t end = 0;
  // Counts whole characters: after 126 single bytes a double-byte character would end at 128, past
  // 127, so the tip stops at 126. A lead byte at the very end with no second byte is dropped too.
  while (end < description.size()) {
    const auto byte = static_cast<unsigned char>(description[end]);
    const bool lead = IsCp932LeadByte(byte);
    const size_t length = lead ? 2 : 1;
    if (end + length > kTipCapacity || end + length > description.size()) break;
    end += length;
  }
  return description.substr(0, end);
}

// A small window in place of the icon; its owner and callback message live in its user data.
struct TrayWindowTarget {
  HWND owner = nullptr;
  uint32_t message = 0;
};

LRESULT TrayWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == win::WM_LBUTTONUP || message == win::WM_RBUTTONUP) {
    const auto* target = reinterpret_cast<const TrayWindowTarget*>(win::GetWindowUserData(window));
    // The target is null until add has stored it, just after the window is created. The click
    // itself travels in lparam, where OnTrayMessage looks for it.
    if (target != nullptr) win::PostMessage(target->owner, target->message, 1, message);
    return 0;
  }
  return win::DefWindowProc(window, message, wparam, lparam);
}

class TrayWindowHost : public TrayIconHost {
 public:
  bool add(HWND owner, uint32_t callbackMessage, const std::string& tip) override {
    // A second add replaces the first window instead of leaving it behind.
    remove();
    static const bool registered = win::RegisterClassExA({0, TrayWindowProc, kTrayWindowClass});
    (void)registered;  // false only when the class exists already
    target_ = {owner, callbackMessage};
    window_ = win::CreateWindowExA(0, kTrayWindowClass, tip.c_str(), win::WS_CAPTION | win::WS_VISIBLE, 0, 0,
                                   160, 32, nullptr, nullptr);
    if (window_ == nullptr) return false;
    // The window keeps the address of target_, so this host must stay in place for as long as the
    // window exists.
    win::SetWindowUserData(window_, reinterpret_cast<intptr_t>(&target_));
    return true;
  }
  void remove() override {
    // The window has a caption and may have been closed already, hence the IsWindow check.
    if (window_ != nullptr && win::IsWindow(window_)) win::DestroyWindow(window_);
    window_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  TrayWindowTarget target_;
};

TrayIconHost*& InstalledHost() {
  static TrayIconHost* host = nullptr;
  return host;
}

}  // namespace

TrayIconHost& GetTrayIconHost() {
  static TrayWindowHost standIn;
  TrayIconHost* host = InstalledHost();
  return host != nullptr ? *host : standIn;
}

void SetTrayIconHost(TrayIconHost* host) { InstalledHost() = host; }

// ---- the tray disguise -------------------------------------------------------------------------

TDISGUISE_HIDE::TDISGUISE_HIDE(bool madeInFullScreen) : TDISGUISE(nullptr, 0), madeInFullScreen_(madeInFullScreen) {}

TDISGUISE_HIDE::~TDISGUISE_HIDE() {
  *alive_ = false;
  // A minimized window has to be restored first, since SW_SHOW alone would leave it minimized.
  if (showAgain_ && win::IsWindow(mainWindow)) {
    if (win::IsIconic(mainWindow)) win::ShowWindow(mainWindow, win::SW_RESTORE);
    win::ShowWindow(mainWindow, win::SW_SHOW);
  }
  RemoveTrayIcon();
}

bool TDISGUISE_HIDE::Start() {
  started_ = true;
  // The window is hidden before the icon is known to work; if adding it fails, the destructor
  // brings the window back.
  win::ShowWindow(mainWindow, win::SW_HIDE);
  trayIconPresent_ = GetTrayIconHost().add(mainWindow, kTrayCallbackMessage, TrayTip());
  return trayIconPresent_;
}

void TDISGUISE_HIDE::RemoveTrayIcon() {
  if (!trayIconPresent_) return;
  GetTrayIconHost().remove();
  trayIconPresent_ = false;
}

bool TDISGUISE_HIDE::AskFirst() { return !(madeInFullScreen_ && showAgain_); }

int TDISGUISE_HIDE::HiddenShowCommand(int) { return win::SW_HIDE; }

bool TDISGUISE_HIDE::FilterMessage(HWND, uint32_t message, uintptr_t, intptr_t lparam) {
  // The popup menu and the quit question run message loops of their own, so another click can
  // arrive while the first is being handled. It is not acted on.
  if (message != kTrayCallbackMessage || nesting_ != 0) return true;
  // Restoring deletes this disguise from inside the call; only the flag may be looked at then.
  const std::shared_ptr<bool> alive = alive_;
  ++nesting_;
  const bool result = OnTrayMessage(lparam);
  if (*alive) --nesting_;
  return result;
}

bool TDISGUISE_HIDE::OnTrayMessage(intptr_t mouseMessage) {
  uint32_t choice = 0;
  if (mouseMessage == win::WM_LBUTTONUP) {
    choice = command::kTrayRestore;
  } else if (mouseMessage == win::WM_RBUTTONUP) {
    // A popup menu closes on a click elsewhere only if its owner is the foreground window.
    if (isWindowed != 0) win::SetForegroundWindow(mainWindow);
    win::HMENU menu = LoadMenuResource(kTrayMenuResource);
    win::POINT cursor;
    win::GetCursorPos(&cursor);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it; a dismissed
    // menu returns 0, which matches neither choice below.
    choice = win::TrackPopupMenu(win::GetSubMenu(menu, 0), win::TPM_RIGHTBUTTON | win::TPM_RETURNCMD, cursor.x,
                                 cursor.y, mainWindow);
    win::DestroyMenu(menu);
  }
  if (choice == command::kTrayRestore) {
    win::SendMessage(mainWindow, win::WM_COMMAND, command::kDisguise, 0);
    return false;
  }
  if (choice == command::kTrayQuit) {
    if (win::IsWindowVisible(mainWindow)) {
      win::PostMessage(mainWindow, win::WM_CLOSE, 0, 0);
    } else {
      if (AskQuit(nullptr, nullptr, 0, false) == 1) return false;
      // Keeps the destructor from showing the game's window for a moment on the way out.
      showAgain_ = false;
      win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
    }
    RemoveTrayIcon();
    return false;
  }
  return true;
}
