/*
 * Turns SDL's input and window events into window messages. PumpSystemEvents drains SDL's queue in
 * batches, TranslateSystemEvents picks a translator for each event by its type, and Post hands the
 * result to the message queue. The translators first bring the shared state up to date (key state,
 * cursor position, the window's recorded rectangle and flags) and then build the message, because
 * its parameters are read back from that state. Input goes to the event's own window or else the
 * keyboard's, while window events are taken only for windows of this layer.
 */
#include "platform/win/system_events.h"

#include <SDL.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/win/cursor.h"
#include "platform/win/key_map.h"
#include "platform/win/key_state.h"
#include "platform/win/menu_bar.h"
#include "platform/win/messages.h"
#include "platform/win/queue_internal.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

// An event with no window to go to is dropped here, so callers may pass the null that TargetOf can
// return. The time and cursor fields keep their defaults.
void Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!window) return;
  MSG entry;
  entry.hwnd = window;
  entry.message = message;
  entry.wParam = wparam;
  entry.lParam = lparam;
  detail::PostInputMessage(entry);
}

// Prefers the window the event names. With id 0, or an SDL window that is not one of ours, the
// input goes to KeyboardTarget, which may be null.
HWND TargetOf(uint32_t window_id) {
  if (window_id != 0 && SDL_WasInit(SDL_INIT_VIDEO)) {
    if (Window* window = WindowFromSdl(SDL_GetWindowFromID(window_id))) return window;
  }
  return KeyboardTarget();
}

// The sign bit of the state means the key is held now.
bool Down(UINT virtual_key) { return GetAsyncKeyState(static_cast<int>(virtual_key)) < 0; }

// Reads the key state at the moment of translation, so a button event must record its own change
// first: a left press then carries MK_LBUTTON and its release does not.
WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (Down(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (Down(VK_SHIFT)) flags |= MK_SHIFT;
  if (Down(VK_CONTROL)) flags |= MK_CONTROL;
  if (Down(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (Down(VK_XBUTTON1)) flags |= MK_XBUTTON1;
  if (Down(VK_XBUTTON2)) flags |= MK_XBUTTON2;
  return flags;
}

// Packs x into the low word and y into the high word. Going through int16_t keeps negative
// positions: -5 is stored as 0xFFFB and GET_X_LPARAM reads it back as -5.
LPARAM ClientPoint(int x, int y) {
  return MAKELPARAM(static_cast<uint16_t>(static_cast<int16_t>(x)),
                    static_cast<uint16_t>(static_cast<int16_t>(y)));
}

// SDL's mouse coordinates count from the window's top-left corner, the menu bar's strip included.
int BarOf(HWND window) { return window ? MenuBarHeight(window) : 0; }

// Adds the window's corner, as non-client messages carry screen positions: (10, 5) in a window at
// (100, 50) gives (110, 55). If GetWindowRect fails, the rectangle stays zero and the point passes
// unshifted.
LPARAM ScreenPointOf(HWND window, int x, int y) {
  RECT rect;
  GetWindowRect(window, &rect);
  return ClientPoint(rect.left + x, rect.top + y);
}

// Records the pointer in screen coordinates for the messages made next. The wheel translator also
// depends on it, as it takes its position from here.
void NoteCursor(HWND window, int x, int y) {
  POINT point{x, y};
  if (window) {
    RECT rect;
    GetWindowRect(window, &rect);
    point.x += rect.left;
    point.y += rect.top;
  }
  detail::SetMessageCursorPos(point);
}

// Alt is sampled on both sides of the state change. On Alt's own release it is down before and up
// after, and that must still be WM_SYSKEYUP; on its press the reverse holds. F10 without Alt is a
// system key too, but passes false as the last argument of MakeKeyLParam.
void TranslateKey(const SDL_KeyboardEvent& event) {
  const KeyMapping* key = FindKeyMapping(event.keysym.scancode);
  if (!key) return;
  const bool press = event.type == SDL_KEYDOWN;
  const bool alt_before = Down(VK_MENU);
  SetAsyncKeyDown(key->specific_key, press);
  const bool alt_after = Down(VK_MENU);
  const bool system = alt_before || alt_after || key->virtual_key == VK_F10;
  UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  Post(TargetOf(event.windowID), message, key->virtual_key,
       MakeKeyLParam(*key, !press, event.repeat != 0, system && alt_after));
}

// Converts one wide character at a time, so one that code page 932 cannot hold is skipped and the
// rest of the text still arrives.
void TranslateText(const SDL_TextInputEvent& event) {
  HWND window = TargetOf(event.windowID);
  const std::wstring wide = codepage::utf8_to_wide(event.text);
  for (wchar_t character : wide) {
    std::string bytes;
    if (!codepage::from_wide(std::wstring_view(&character, 1), codepage::kShiftJis, bytes)) continue;
    // The cast keeps bytes from 0x80 up positive in wParam. A hiragana "a" goes out as two
    // messages, 0x82 and then 0xA0, and the reader has to join them.
    for (char byte : bytes) Post(window, WM_CHAR, static_cast<unsigned char>(byte), 1);
  }
}

// A table is needed because the numberings differ: SDL counts middle as 2 and right as 3, while
// VK_RBUTTON is 2 and VK_MBUTTON is 4. 0 marks a button with no virtual key, which TranslateButton
// ignores.
UINT ButtonKey(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    case SDL_BUTTON_X1: return VK_XBUTTON1;
    case SDL_BUTTON_X2: return VK_XBUTTON2;
    default: return 0;
  }
}

void TranslateButton(const SDL_MouseButtonEvent& event) {
  const UINT key = ButtonKey(event.button);
  if (key == 0) return;
  HWND window = TargetOf(event.windowID);
  const bool press = event.type == SDL_MOUSEBUTTONDOWN;
  // Must come before MouseKeyFlags below, which reads this state, and before the early return for
  // the menu bar, so that a press there still counts as held.
  SetAsyncKeyDown(key, press);
  NoteCursor(window, event.x, event.y);
  const int bar = BarOf(window);
  // Only presses are diverted to the bar. A release over it still posts the button-up message,
  // with a negative client y, so a drag that began in the client area gets its end.
  if (press && event.y < bar) {
    // The menu bar is the window's frame, not its client area.
    if (key == VK_LBUTTON) Post(window, WM_NCLBUTTONDOWN, HTMENU, ScreenPointOf(window, event.x, event.y));
    // Other buttons pressed over the bar produce no message.
    return;
  }
  // Exactly 2, so the third press of a quick series is an ordinary button-down again.
  const bool double_click = press && event.clicks == 2 && window && (window->class_style & CS_DBLCLKS);
  UINT message = 0;
  WPARAM wparam = MouseKeyFlags();
  switch (key) {
    case VK_LBUTTON: message = press ? (double_click ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
    case VK_RBUTTON: message = press ? (double_click ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
    case VK_MBUTTON: message = press ? (double_click ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP; break;
    default:
      message = press ? (double_click ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
      // Both extra buttons share their messages, so the high word tells which one it was; the low
      // word keeps the held-key flags.
      wparam = MAKEWPARAM(static_cast<uint16_t>(wparam), key == VK_XBUTTON1 ? XBUTTON1 : XBUTTON2);
      break;
  }
  Post(window, message, wparam, ClientPoint(event.x, event.y - bar));
}

// Posts up to two messages for one event, vertical first. The position is the last one NoteCursor
// stored, in screen coordinates, unlike the client coordinates of the button messages.
void TranslateWheel(const SDL_MouseWheelEvent& event) {
  HWND window = TargetOf(event.windowID);
  // With a flipped direction SDL reports the opposite sign, so it is turned back here.
  const float sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
  const POINT cursor = detail::MessageCursorPos();
  const LPARAM where = ClientPoint(cursor.x, cursor.y);
  auto post = [&](UINT message, float notches) {
    // Fractions of a notch survive as smaller deltas: with WHEEL_DELTA at Windows' 120, a quarter
    // notch gives 30. A movement that rounds to 0 makes no message.
    const double delta = std::round(static_cast<double>(notches * sign) * WHEEL_DELTA);
    if (delta == 0.0) return;
    // The delta has to fit a signed 16-bit word. 300 notches make 36000, which would wrap to
    // -29536 and scroll the other way; clamped, it is 32767.
    const double clamped = std::fmax(-32768.0, std::fmin(32767.0, delta));
    const auto packed = static_cast<uint16_t>(static_cast<int16_t>(clamped));
    Post(window, message, MAKEWPARAM(static_cast<uint16_t>(MouseKeyFlags()), packed), where);
  };
  post(WM_MOUSEWHEEL, event.preciseY);
  post(WM_MOUSEHWHEEL, event.preciseX);
}

// Reads the client size from the recorded rectangle, less the menu bar, so the new size must have
// been noted before this is called.
LPARAM SizeParam(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return MAKELPARAM(static_cast<uint16_t>(client.right), static_cast<uint16_t>(client.bottom));
}

// Whether a button press for `window` follows the event at `index` before focus moves again.
bool ClickFollows(const SDL_Event* events, size_t count, size_t index, uint32_t window_id) {
  // The first press found decides, and id 0 counts as a match. Only the current batch is searched:
  // a press that arrives in a later one leaves the activation as WA_ACTIVE.
  for (size_t i = index + 1; i < count; ++i) {
    const SDL_Event& next = events[i];
    if (next.type == SDL_MOUSEBUTTONDOWN) return next.button.windowID == window_id || next.button.windowID == 0;
    if (next.type == SDL_WINDOWEVENT && (next.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                         next.window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
      return false;
    }
  }
  return false;
}

// Only windows of ours: a dialog's or a menu's own SDL window must not show, hide, move or close
// the window that has the keyboard.
HWND OwnWindowOf(uint32_t window_id) {
  if (window_id == 0 || !SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  return WindowFromSdl(SDL_GetWindowFromID(window_id));
}

// The Note functions for moves, sizes and minimising return true only when the record changed.
// SetWindowPos and ShowWindow update the record and send their message themselves, so SDL's echo
// of the same change finds nothing new and is not reported twice.
void TranslateWindowEvent(const SDL_Event* events, size_t count, size_t index) {
  const SDL_WindowEvent& event = events[index].window;
  HWND window = OwnWindowOf(event.windowID);
  if (!window) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN: NoteWindowShown(window, true); break;
    case SDL_WINDOWEVENT_HIDDEN: NoteWindowShown(window, false); break;
    // Marks the window instead of posting WM_PAINT, so several exposures merge into one repaint.
    case SDL_WINDOWEVENT_EXPOSED: InvalidateRect(window, false); break;
    // A negative y is never inside the bar, so this ends the bar's hold on the cursor when the
    // pointer leaves the window.
    case SDL_WINDOWEVENT_LEAVE: NoteWindowPointer(window, -1, -1); break;
    case SDL_WINDOWEVENT_MOVED:
      if (NoteWindowMoved(window, event.data1, event.data2)) {
        Post(window, WM_MOVE, 0, ClientPoint(event.data1, event.data2));
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // NoteWindowResized stands first so that the size is recorded even for a minimised window,
      // which then gets no message.
      if (NoteWindowResized(window, event.data1, event.data2) && !IsIconic(window)) {
        Post(window, WM_SIZE, SIZE_RESTORED, SizeParam(window));
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (NoteWindowMinimised(window, true)) Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // The result is ignored: the record has no maximised state, so the message goes out each
      // time.
      NoteWindowMinimised(window, false);
      Post(window, WM_SIZE, SIZE_MAXIMIZED, SizeParam(window));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (NoteWindowMinimised(window, false)) Post(window, WM_SIZE, SIZE_RESTORED, SizeParam(window));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
      // Recorded before posting, so GetForegroundWindow already names this window when its
      // procedure handles the messages.
      NoteForegroundWindow(window);
      const UINT how = ClickFollows(events, count, index, event.windowID) ? WA_CLICKACTIVE : WA_ACTIVE;
      Post(window, WM_ACTIVATEAPP, 1, 0);
      Post(window, WM_ACTIVATE, MAKEWPARAM(static_cast<uint16_t>(how), IsIconic(window) ? 1 : 0), 0);
      Post(window, WM_SETFOCUS, 0, 0);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // If another window has already taken the foreground, its claim must stand, so only this
      // window's own is cleared.
      if (GetForegroundWindow() == window) NoteForegroundWindow(nullptr);
      Post(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(window) ? 1 : 0), 0);
      Post(window, WM_ACTIVATEAPP, 0, 0);
      Post(window, WM_KILLFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE: Post(window, WM_CLOSE, 0, 0); break;
    default: break;
  }
}

// ForEachWindow takes a plain function pointer, so the lambda cannot capture and the message
// travels through the context pointer. The struct can live on the stack because the visits finish
// before the call returns. Owned windows are skipped.
void PostToTopLevelWindows(UINT message, WPARAM wparam, LPARAM lparam) {
  struct Broadcast {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  } broadcast{message, wparam, lparam};
  ForEachWindow(
      [](HWND window, void* context) {
        const auto* what = static_cast<const Broadcast*>(context);
        if (!window->owner) Post(window, what->message, what->wparam, what->lparam);
      },
      &broadcast);
}

// wParam is the colour depth in bits and lParam the size of the first display. The size stays 0 by
// 0 when video is not running or the mode cannot be read.
void TranslateDisplayChange() {
  SDL_DisplayMode mode{};
  int width = 0;
  int height = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  }
  PostToTopLevelWindows(WM_DISPLAYCHANGE, 32,
                        MAKELPARAM(static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
}

}  // namespace

// Over the bar the pointer is the system's arrow, whatever the game does with it in the client area.
void NoteWindowPointer(HWND window, int x, int y) {
  if (!window) return;
  const bool was_in_bar = window->pointer_in_bar;
  window->pointer_in_bar = y < MenuBarHeight(window) && y >= 0;
  window->bar_pointer = {x, y};
  if (window->pointer_in_bar && !was_in_bar) {
    // Asked before the arrow is set, so that leaving the bar can hide the cursor again if it was
    // hidden on entry. If it was showing, the arrow simply stays.
    window->cursor_hidden_outside_bar = SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE;
    SetCursor(SystemCursor::Arrow);
  } else if (!window->pointer_in_bar && was_in_bar && window->cursor_hidden_outside_bar) {
    SetCursor(SystemCursor::None);
  }
}

// Window events receive the whole batch and their index, because a focus gain looks ahead for the
// click that caused it.
void TranslateSystemEvents(const SDL_Event* events, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const SDL_Event& event = events[i];
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(event.key);
        break;
      case SDL_TEXTINPUT:
        TranslateText(event.text);
        break;
      case SDL_MOUSEMOTION: {
        HWND window = TargetOf(event.motion.windowID);
        NoteCursor(window, event.motion.x, event.motion.y);
        // Has to run before the test below, which reads the pointer_in_bar flag it sets.
        NoteWindowPointer(window, event.motion.x, event.motion.y);
        if (window && window->pointer_in_bar) {
          Post(window, WM_NCMOUSEMOVE, HTMENU, ScreenPointOf(window, event.motion.x, event.motion.y));
        } else {
          Post(window, WM_MOUSEMOVE, MouseKeyFlags(), ClientPoint(event.motion.x, event.motion.y - BarOf(window)));
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button);
        break;
      case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel);
        break;
      case SDL_WINDOWEVENT:
        TranslateWindowEvent(events, count, i);
        break;
      case SDL_DISPLAYEVENT:
        TranslateDisplayChange();
        break;
      case SDL_QUIT:
        PostToTopLevelWindows(WM_CLOSE, 0, 0);
        break;
      default:
        break;
    }
  }
}

// Returns true whenever it looked, even if nothing was waiting. It does nothing before the first
// window exists, as IsVideoThread is false until then.
bool PumpSystemEvents() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !IsVideoThread()) return false;
  SDL_PumpEvents();
  // Only the kinds this layer turns into messages; pads and audio devices are left to their
  // own readers.
  // On the stack: this runs on every look at the queue.
  SDL_Event batch[64];
  constexpr int kBatch = static_cast<int>(sizeof batch / sizeof batch[0]);
  for (;;) {
    // Events in this range that have no case in TranslateSystemEvents are still removed from SDL's
    // queue, and so are lost to other readers.
    const int taken = SDL_PeepEvents(batch, kBatch, SDL_GETEVENT, SDL_QUIT, SDL_MOUSEWHEEL);
    if (taken <= 0) break;
    TranslateSystemEvents(batch, static_cast<size_t>(taken));
    // A batch that is not full means the queue was empty, which saves another call.
    if (taken < kBatch) break;
  }
  return true;
}

}  // namespace platform::win
