/*
 * Handles what Windows sends to the main window, together with private messages posted to it.
 * Apart from the end of the session, a message passes the current disguise, the input object,
 * `FirstLook`, the menu hook and the top process in turn; one that none of them stops reaches the
 * final switch or `DefWindowProc`. Handlers share flags such as `closing`, `paused` and
 * `clickActivated`, and also send or post messages to their own window. A sent message is handled
 * before the sender goes on, a posted one waits in the queue.
 */
#include "app/window/window_procedure.h"

#include <cstring>

#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_menu.h"
#include "app/window/main_window.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "app/settings/settings.h"
#include "app/window/text_input_request.h"
#include "app/window/window_handlers.h"
#include "app/window/window_messages.h"
#include "app/window/window_services.h"
#include "platform/clock/clock.h"
#include "platform/win/cursor.h"
#include "platform/win/key_state.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"

using namespace platform::win;

HMENU mainMenu = nullptr;
uint8_t closing = 0;
uint8_t modalLoop = 0;
int clickActivated = 0;
HMENU popupMenu = nullptr;
HMENU popupSubMenu = nullptr;
char typedChars[kTypedCharsSize] = {};
uint8_t windowDestroyed = 0;
int programClosing = 0;
uint8_t windowInitialised = 0;
uint8_t running = 0;

namespace {

// Mouse 1, keyboard 2 and pads 4 of `set_acquire` added together.
constexpr int kProcedureInputDevices = 7;

// Beside each character of `typedChars`: the Applications key was down as it was typed.
bool typedWithConsoleKey[kTypedCharsSize] = {};

// Keeps the newest 79 characters. At length 79 both arrays drop their first entry, 78 move down,
// and the new one goes to index 78 with the terminator at 79. The arrays must shift together, or a
// flag would belong to another character.
void AppendTypedChar(char character, bool consoleKeyDown) {
  size_t length = std::strlen(typedChars);
  if (length >= kTypedCharsSize - 1) {
    std::memmove(typedChars, typedChars + 1, kTypedCharsSize - 2);
    std::memmove(typedWithConsoleKey, typedWithConsoleKey + 1, kTypedCharsSize - 2);
    length = kTypedCharsSize - 2;
  }
  typedChars[length] = character;
  typedWithConsoleKey[length] = consoleKeyDown;
  typedChars[length + 1] = '\0';
}

void OnFitWindowSize(HWND window) {
  if (!isWindowed) return;
  RECT wanted{0, 0, ScreenWidth, ScreenHeight};
  // The rectangle grows outward from the client area by frame and menu, so left and top can turn
  // negative and the size has to be taken as a difference.
  AdjustWindowRectForWindow(wanted, kWindowedStyle, true, kWindowedExStyle);
  RECT current;
  GetWindowRect(window, &current);
  const int width = wanted.right - wanted.left;
  const int height = wanted.bottom - wanted.top;
  // A resize brings another WM_SIZE, which posts this message again; doing nothing once the size
  // fits ends that cycle.
  if (current.right - current.left != width || current.bottom - current.top != height) {
    SetWindowPos(window, InsertAfter::NoTopMost, 0, 0, width, height, SWP_NOMOVE | SWP_FRAMECHANGED);
  }
  if (Services().disguise->active()) Services().disguise->on_main_window_sized();
}

void OnMouseMove(HWND window, WPARAM wparam, LPARAM lparam) {
  const WindowServices& services = Services();
  if (services.cursor->image_set_active()) {
    SetCursor(SystemCursor::None);
    if (services.cursor->hardware_cursor_usable()) {
      services.cursor->show_device_cursor(true, true);
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // The mouse message carries client coordinates, while the device cursor is moved in screen
      // coordinates.
      ClientToScreen(window, &at);
      services.cursor->move_device_cursor(at.x, at.y);
    }
  }
  const bool atTopEdge = GET_Y_LPARAM(lparam) <= 0;
  const bool buttonHeld = (wparam & (MK_LBUTTON | MK_RBUTTON)) != 0;
  if (!isWindowed && atTopEdge && !buttonHeld &&
      (!services.disguise->active() || FullScreenDisguiseType == 1)) {
    // Built once and kept for later visits to the top edge; `OnDestroy` frees it.
    if (!popupMenu) {
      const FullscreenPopup popup = BuildFullscreenPopupMenu();
      popupMenu = popup.menu;
      popupSubMenu = popup.subMenu;
    }
    PostMessage(window, WM_COMMAND, command::kShowPopupMenu, 0);
  }
}

// The click that activated the window is not the game's.
bool SwallowActivatingClick() {
  if (!clickActivated) return false;
  clickActivated = 0;
  // The input object was offered this click before `FirstLook` ran, so its tables are brought up
  // to date here: cleared while paused, otherwise reloaded from the system.
  if (Services().input->exists()) Services().input->sync_key_state(paused != 0);
  return true;
}

// The window is restored and shown before `SaveWindowRect`, because a minimised window does not
// report its normal rectangle. `DestroyWindow` comes last: it delivers WM_DESTROY, and so runs
// `OnDestroy`, before it returns.
void OnCloseNow(HWND window) {
  programClosing = 1;
  if (windowInitialised && isWindowed) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
  }
  SaveWindowRect();
  ShowWindow(window, SW_HIDE);
  DestroyWindow(window);
}

// Blocks the window's thread for the given time. With `until_inactive` set it sleeps in slices and
// stops early once another window is in the foreground.
void OnWaitBeforeClose(HWND window, WPARAM milliseconds, LPARAM until_inactive) {
  if (until_inactive == 0) {
    platform::clock::Sleep(static_cast<uint32_t>(milliseconds));
    return;
  }
  // Rounds up to whole slices of 80 ms: 200 ms gives 279 / 80 = 3 slices, at most about 240 ms.
  const uint64_t steps = (static_cast<uint64_t>(milliseconds) + 79) / 80;
  for (uint64_t step = 0; step < steps && GetForegroundWindow() == window; ++step) {
    platform::clock::Sleep(80);
  }
}

void OnShowMessageBox(HWND window, LPARAM lparam) {
  // Takes back the pointer that `PostMessageBoxRequest` released, so the request is freed on every
  // way out. It must outlive the box, which reads its text and caption.
  std::unique_ptr<MessageBoxRequest> request(reinterpret_cast<MessageBoxRequest*>(lparam));
  if (!request) return;
  EnableDialogBox(true);
  const int answer = MessageBoxA(request->owner, request->text.c_str(), request->caption.c_str(), request->type);
  EnableDialogBox(false);
  if (answer == request->closingAnswer) PostMessage(window, kCloseNowMessage, 0, 0);
}

void OnDisplaySwitchFailed(HWND window, LPARAM fallbackMode) {
  EnableDialogBox(true);
  const int answer = Services().shell->display_switch_failed_dialog(static_cast<int>(fallbackMode));
  EnableDialogBox(false);
  if (answer == IDNO) PostMessage(window, kCloseNowMessage, 0, 0);
}

// With a disguise, answer 1 keeps the program open, 2 falls through to the normal question, and
// any other closes without it. That close is sent, not posted, and `closing` is left as the close
// set it.
void OnClose(HWND window) {
  DisguiseService& disguise = *Services().disguise;
  if (disguise.active()) {
    const int answer = disguise.ask_quit();
    if (answer == 1) {
      closing = 0;
      return;
    }
    if (answer != 2) {
      SendMessage(window, kCloseNowMessage, 0, 0);
      return;
    }
  }
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOW);
  Services().menus->confirm_quit();
  closing = 0;
}

// Pause toggles the pause and cancels a requested step. Space counts only while paused: it
// requests a step and lifts the pause.
void OnKeyDown(WPARAM key) {
  if (Services().disguise->active()) return;
  if (key == VK_PAUSE) {
    paused = paused ? 0 : 1;
    singleStep = 0;
  } else if (key == VK_SPACE && paused) {
    singleStep = 1;
    paused = 0;
  }
}

void OnDestroy() {
  closing = 1;
  windowDestroyed = 1;
  programClosing = 1;
  // Destroying a menu destroys its sub-menus too, so `popupSubMenu` is only cleared.
  if (popupMenu) DestroyMenu(popupMenu);
  popupMenu = nullptr;
  popupSubMenu = nullptr;
  PostQuitMessage(0);
}

// The messages the procedure looks at before anyone else; false ends the handling with 0.
bool FirstLook(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const WindowServices& services = Services();
  switch (message) {
    case WM_CREATE:
      closing = 0;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_CLICKACTIVE) clickActivated = 1;
      if (LOWORD(wparam) != WA_INACTIVE && !services.disguise->active()) CloseImeIfOpen(window);
      break;
    case WM_SIZE:
      if (wparam == SIZE_RESTORED) {
        // Activation is sent so that it takes effect now; the fitting is posted so that it runs
        // after this size change is done.
        SendMessage(window, kActivationMessage, 1, 0);
        PostMessage(window, kFitWindowSizeMessage, 0, 0);
      } else if (wparam == SIZE_MINIMIZED) {
        SendMessage(window, kActivationMessage, 0, 0);
      }
      break;
    case WM_ACTIVATEAPP:
      SendMessage(window, kActivationMessage, wparam, 0);
      break;
    case WM_DPICHANGED:
      PostMessage(window, kFitWindowSizeMessage, 0, 0);
      break;
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lparam)) {
        // Lifts the system's size limits, so the window may become larger than the screen.
        info->ptMaxSize = {0x7FFFFFFF, 0x7FFFFFFF};
        info->ptMaxTrackSize = {0x7FFFFFFF, 0x7FFFFFFF};
      }
      *result = 0;
      return false;
    case WM_NCMOUSEMOVE:
      if (services.cursor->hardware_cursor_usable()) {
        // Over the frame the device's cursor gives way to the system arrow; the next WM_MOUSEMOVE
        // can bring it back.
        services.cursor->show_device_cursor(false, false);
        SetCursor(SystemCursor::Arrow);
      }
      *result = 0;
      return false;
    case WM_SYSCOMMAND: {
      // Windows uses the low four bits itself, so they are masked off before comparing: 0xF012
      // becomes 0xF010, SC_MOVE.
      const UINT request = static_cast<UINT>(wparam & 0xFFF0);
      if (request == SC_SCREENSAVE || request == SC_MONITORPOWER) {
        *result = 0;
        return false;
      }
      // A visible fullscreen window takes no other system command, so moving, minimising or
      // opening the menu by keyboard does nothing here.
      if (!isWindowed && IsWindowVisible(window) && !IsIconic(window) && request != SC_CLOSE &&
          request != SC_MOUSEMENU) {
        *result = 0;
        return false;
      }
      break;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(window, wparam, lparam);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (SwallowActivatingClick()) {
        *result = 0;
        return false;
      }
      break;
    case WM_ENTERSIZEMOVE:
      // Moving or sizing runs a message loop of its own inside `DefWindowProc`, which does not
      // return until the user lets go.
      modalLoop = 1;
      paused = 1;
      break;
    case WM_EXITSIZEMOVE:
      modalLoop = 0;
      // While a disguise is active, leaving the loop does not lift the pause.
      if (!services.disguise->active()) paused = 0;
      break;
    case WM_IME_NOTIFY:
      if (wparam == IMN_OPENSTATUSWINDOW || wparam == IMN_SETOPENSTATUS) {
        PostMessage(window, kCloseImeMessage, 0, 0);
      }
      break;
    case kFitWindowSizeMessage:
      OnFitWindowSize(window);
      break;
    case kActivationMessage:
      HandleActivation(window, wparam != 0);
      break;
    case kReacquireInputMessage:
      if (services.input->exists()) StartInputReacquire();
      break;
    case kCloseImeMessage:
      if (!services.disguise->active()) CloseImeIfOpen(window);
      break;
    case kCloseNowMessage:
      closing = 1;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

// The order of the calls decides who may stop a message. Mind the opposite meanings: true from the
// input object or the menu hook means consumed, while false from the disguise, `FirstLook` or the
// top process ends the handling.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WindowServices& services = Services();
  // The end of the session closes without asking, whatever a disguise or a process would say.
  if (message == WM_ENDSESSION) {
    // Zero means that the session goes on after all, so nothing is closed.
    if (wparam != 0) {
      closing = 1;
      OnCloseNow(window);
    }
    return 0;
  }
  if (services.disguise->active() && !services.disguise->filter_message(window, message, wparam, lparam)) {
    return 0;
  }
  if (services.input->exists() && services.input->handle_message(window, message, wparam, lparam)) {
    return 1;
  }
  LRESULT result = 0;
  if (!FirstLook(window, message, wparam, lparam, &result)) return result;
  if (services.menus->menu_message_hook(message, wparam, lparam)) return 0;
  if (CProcess* top = GetTopProcess(); top && !top->hook(window, message, wparam, lparam)) return 0;

  switch (message) {
    case WM_DESTROY:
      OnDestroy();
      return DefWindowProc(window, message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // `BeginPaint` marks the window as painted; without it Windows would keep sending WM_PAINT.
      // The frame runs only once the message pump does.
      BeginPaint(window, &paint);
      if (running) RunFrameNow(false);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      OnClose(window);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wparam);
      return 0;
    case WM_KEYUP:
      // Print Screen is looked for on release because Windows sends no key-down for it. A negative
      // key state means the key is held.
      if (wparam == VK_SNAPSHOT && GetKeyState(VK_SHIFT) < 0) services.scenario->log_debug_status();
      return 0;
    case WM_CHAR:
      AppendTypedChar(static_cast<char>(wparam), GetKeyState(VK_APPS) < 0);
      return 0;
    case WM_COMMAND:
      return HandleCommand(window, wparam, lparam);
    case WM_INITMENUPOPUP:
      UpdateMenuState(reinterpret_cast<HMENU>(wparam));
      return 0;
    case WM_ENTERMENULOOP:
      modalLoop = 1;
      paused = 1;
      // Gives up all devices while the menu is open, so that the menu gets the mouse and keyboard.
      if (services.input->exists()) services.input->set_acquire(kProcedureInputDevices, false);
      DrawMenuBar(window);
      RedrawWindow(window, RDW_FRAME);
      return 0;
    case WM_EXITMENULOOP:
      modalLoop = 0;
      if (!services.disguise->active()) paused = 0;
      // Clears the tables, so keys pressed or released in the menu do not count as still held.
      if (services.input->exists()) services.input->sync_key_state(true);
      return 0;
    case kCloseNowMessage:
      OnCloseNow(window);
      return 0;
    case kWaitBeforeCloseMessage:
      OnWaitBeforeClose(window, wparam, lparam);
      return 0;
    case kShowMessageBoxMessage:
      OnShowMessageBox(window, lparam);
      return 0;
    case kDisplaySwitchFailedMsg:
      OnDisplaySwitchFailed(window, lparam);
      return 0;
    case kTextInputMessage:
      HandleTextInputMessage(lparam);
      return 0;
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}

bool PostMessageBoxRequest(std::unique_ptr<MessageBoxRequest> request) {
  if (!request || !IsWindow(mainWindow)) return false;
  // Ownership stays with `request` until the post succeeds, so a failed post frees it on return.
  if (!PostMessage(mainWindow, kShowMessageBoxMessage, 0, reinterpret_cast<LPARAM>(request.get()))) {
    return false;
  }
  request.release();  // the window frees it
  return true;
}

void CloseImeIfOpen(HWND) {}

// The flag sits at the index of the last character; with nothing typed the answer is false.
bool LastTypedCharWithConsoleKey() {
  const size_t length = std::strlen(typedChars);
  return length > 0 && typedWithConsoleKey[length - 1];
}
