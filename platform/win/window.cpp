/*
 * Implements Windows-style windows on top of SDL's. One registry owns the Window objects, and a
 * handle is the plain address of one, so the public functions check it with IsWindow before
 * reading through it. Calls from the program change the SDL window, update the record and send the
 * messages at once; the Note functions only record what the system did and leave the message to
 * the event translator. Painting is a flag on the window that the queue looks for. The registry's
 * lock is not recursive and is released before any window procedure runs.
 */
#include "platform/win/window.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/win/menu_bar.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/queue_internal.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

// The name under which each SDL window stores the address of its Window, read back by
// WindowFromSdl.
constexpr const char* kWindowDataName = "platform.win.window";

struct WindowRegistry {
  std::mutex lock;  // guards the lists; other threads ask IsWindow when they post
  // Sole owner of the windows: erasing an entry frees the object and makes its handle invalid.
  std::vector<std::unique_ptr<Window>> windows;  // creation order
  std::vector<WindowClass> classes;
  HWND foreground = nullptr;
  bool has_video_thread = false;
  // The thread that created the first window; IsVideoThread compares against it, and it has
  // meaning only while has_video_thread is set.
  std::thread::id video_thread;
  std::string last_error;
};

WindowRegistry& Windows() {
  static WindowRegistry registry;
  return registry;
}

// Titles arrive in code page 932 and SDL wants UTF-8. A null or undecodable title becomes an empty
// one.
std::string TitleToUtf8(const char* text) {
  std::wstring wide;
  if (!text || !codepage::to_wide(text, codepage::kShiftJis, wide)) return "";
  return codepage::wide_to_utf8(wide);
}

bool IsHeadless(const char* driver) {
  return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

bool IsHeadlessDriver() { return IsHeadless(SDL_GetCurrentVideoDriver()); }

// SDL_VIDEODRIVER may name several drivers, separated by commas.
bool DriverRequested(const char* driver) {
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!requested || !driver) return false;
  const std::string_view list(requested);
  const std::string_view name(driver);
  // Compares whole names. For "x11,offscreen" the first piece ends at the comma at 3 and the
  // second runs from 4 to the end at 13; start then becomes 14 and the loop stops.
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    if (list.substr(start, comma - start) == name) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

// SDL's video and the OpenGL library stay loaded for the rest of the process once started:
// drivers do not survive being unloaded and loaded again cleanly.
bool EnsureVideo(std::string* error) {
  static std::mutex lock;
  static bool hinted = false;
  std::lock_guard guard(lock);
  // The hints are set once and before SDL's video starts, even when the start then fails and is
  // tried again later.
  if (!hinted) {
    // The game decides itself what a fullscreen window does when it loses the focus, and a
    // closed window is the window procedure's business, not a request to quit.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    hinted = true;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // When the display cannot be opened SDL falls back to a driver that shows nothing; windows
  // there wait for a user who can never see them. Only a run that asked for it goes headless.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsHeadless(driver) && !DriverRequested(driver)) {
    const char* display = SDL_getenv("DISPLAY");
    if (error) {
      *error = std::string("no display could be opened (DISPLAY=") + (display ? display : "") +
               "); SDL could offer only its \"" + driver + "\" driver";
    }
    // Undoes the start, so a later call tries to open the display again instead of finding the
    // silent driver running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_LoadLibrary(nullptr);  // absent with drivers that have no OpenGL; windows then go without
  return true;
}

// The last argument 0 leaves a driver already named in the environment alone. It has an effect
// only before SDL's video is started.
void PreferHeadlessVideo() { SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0); }

// Does nothing while a window is left. Afterwards the next thread to create a window becomes the
// window thread.
void ShutdownWindowSystem() {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  if (!registry.windows.empty()) return;
  registry.has_video_thread = false;
  registry.foreground = nullptr;
}

namespace {

LPARAM SizeParam(Window& window) {
  RECT client;
  GetClientRect(&window, &client);
  return MAKELPARAM(static_cast<uint16_t>(client.right), static_cast<uint16_t>(client.bottom));
}

bool IsLetterOrDigit(WPARAM key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

LPARAM PositionParam(const Window& window) {
  return MAKELPARAM(static_cast<uint16_t>(static_cast<int16_t>(window.rect.left)),
                    static_cast<uint16_t>(static_cast<int16_t>(window.rect.top)));
}

// Sends WM_SIZE only on a real change. The flag is set before sending, so the procedure sees the
// new state through IsIconic, and SDL's own event for the change later finds the flag already set.
void SetMinimised(HWND window, bool minimised) {
  if (window->minimised == minimised) return;
  window->minimised = minimised;
  SendMessage(window, WM_SIZE, minimised ? SIZE_MINIMIZED : SIZE_RESTORED,
              minimised ? 0 : SizeParam(*window));
}

}  // namespace

// A name can be registered only once; a second attempt fails and leaves the first class as it was.
bool RegisterClassExA(const WindowClass& window_class) {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  for (const WindowClass& existing : registry.classes) {
    if (existing.name == window_class.name) return false;
  }
  registry.classes.push_back(window_class);
  return true;
}

bool UnregisterClassA(const char* name) {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  const size_t before = registry.classes.size();
  std::erase_if(registry.classes, [name](const WindowClass& entry) { return entry.name == name; });
  return registry.classes.size() != before;
}

// Builds the window in stages: class lookup, SDL window, record, registration, then WM_CREATE. A
// failure returns null and leaves its reason for GetLastWindowError.
HWND CreateWindowExA(UINT ex_style, const char* class_name, const char* title, UINT style, int x,
                     int y, int width, int height, HWND owner, HMENU menu) {
  WindowRegistry& registry = Windows();
  auto window = std::make_unique<Window>();
  {
    std::lock_guard guard(registry.lock);
    auto found = std::find_if(registry.classes.begin(), registry.classes.end(),
                              [class_name](const WindowClass& entry) { return entry.name == class_name; });
    if (found == registry.classes.end()) {
      registry.last_error = std::string("window class not registered: ") + class_name;
      return nullptr;
    }
    // Copied out of the class under the lock, so unregistering or replacing the class later does
    // not touch existing windows.
    window->procedure = found->procedure;
    window->class_name = found->name;
    window->class_style = found->style;
  }
  std::string error;
  if (!EnsureVideo(&error)) {
    std::lock_guard guard(registry.lock);
    registry.last_error = error;
    return nullptr;
  }
  // Empty or negative sizes are raised to one pixel, as in SetWindowPos.
  width = std::max(width, 1);
  height = std::max(height, 1);
  const bool visible = (style & WS_VISIBLE) != 0;
  Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  if (ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  const std::string utf8_title = TitleToUtf8(title);
  window->sdl = SDL_CreateWindow(utf8_title.c_str(), x, y, width, height, flags);
  if (!window->sdl && IsHeadlessDriver()) {
    // Drivers without OpenGL still give the rest of the program a window to talk to.
    window->sdl = SDL_CreateWindow(utf8_title.c_str(), x, y, width, height, flags & ~SDL_WINDOW_OPENGL);
  }
  if (!window->sdl) {
    std::lock_guard guard(registry.lock);
    registry.last_error = SDL_GetError();
    return nullptr;
  }
  window->title = title ? title : "";
  // These two bits are kept as separate flags that change during the window's life; GetWindowStyle
  // adds them back.
  window->style = style & ~(WS_VISIBLE | WS_MINIMIZE);
  window->ex_style = ex_style;
  window->owner = owner;
  window->menu = IsMenu(menu) ? menu : nullptr;
  window->rect = {x, y, x + width, y + height};
  window->visible = visible;
  window->thread = std::this_thread::get_id();
  HWND handle = window.get();
  SDL_SetWindowData(window->sdl, kWindowDataName, handle);
  {
    std::lock_guard guard(registry.lock);
    // Must happen before WM_CREATE: the procedure calls functions that check the handle with
    // IsWindow, and they would all refuse an unregistered window.
    registry.windows.push_back(std::move(window));
    if (!registry.has_video_thread) {
      registry.has_video_thread = true;
      registry.video_thread = std::this_thread::get_id();
    }
  }
  // -1 from the procedure refuses the window. DestroyWindow then also sends it WM_DESTROY, so it
  // can release what it had set up.
  if (SendMessage(handle, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(handle);
    std::lock_guard guard(registry.lock);
    registry.last_error = "WM_CREATE refused the window";
    return nullptr;
  }
  if (visible) handle->needs_paint = true;
  return handle;
}

// Compares addresses without reading through the handle, so a handle of a destroyed window can be
// asked about. It takes the registry's lock and must not be called while that is held.
bool IsWindow(HWND window) {
  if (!window) return false;
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  return std::any_of(registry.windows.begin(), registry.windows.end(),
                     [window](const std::unique_ptr<Window>& entry) { return entry.get() == window; });
}

bool DestroyWindow(HWND window) {
  // The flag stops a second destruction when the procedure calls DestroyWindow again from its
  // WM_DESTROY.
  if (!IsWindow(window) || window->destroying) return false;
  window->destroying = true;
  // Owned windows go first, as they depend on their owner.
  struct Owned {
    HWND owner;
    std::vector<HWND> windows;
  } owned{window, {}};
  ForEachWindow(
      [](HWND candidate, void* context) {
        auto* list = static_cast<Owned*>(context);
        if (candidate->owner == list->owner) list->windows.push_back(candidate);
      },
      &owned);
  // If one of these was already destroyed by another's procedure, its call just returns false.
  for (HWND child : owned.windows) DestroyWindow(child);
  // The procedure runs while the SDL window, the menu and the registration still exist, so it can
  // use them for its clean-up.
  CallWindowProc(window->procedure, window, WM_DESTROY, 0, 0);
  // Timers and messages are dropped only after WM_DESTROY, which catches those the procedure makes
  // while handling it.
  detail::KillWindowTimers(window);
  detail::DropWindowMessages(window);
  // The window's menu dies with it. The check covers a menu the program has already destroyed
  // itself.
  if (IsMenu(window->menu)) DestroyMenu(window->menu);
  window->menu = nullptr;
  SDL_DestroyWindow(window->sdl);
  window->sdl = nullptr;
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  if (registry.foreground == window) registry.foreground = nullptr;
  // Frees the object; the handle must not be read through from here on.
  std::erase_if(registry.windows,
                [window](const std::unique_ptr<Window>& entry) { return entry.get() == window; });
  return true;
}

std::string GetLastWindowError() {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  return registry.last_error;
}

// Supplies the standard behaviour, mostly by turning one message into another: a press on the bar
// becomes WM_SYSCOMMAND, which opens the menu or closes, minimises or restores the window.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      // Clears the paint flag. Otherwise the queue would find the same window needing paint again
      // and again.
      ValidateRect(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits can carry extra information, such as the HTMENU added for a press on the
      // bar, and have to be masked off before comparing.
      switch (wparam & 0xFFF0) {
        case SC_MOUSEMENU: {
          // Turns the screen position back into one counted from the window's corner, the reverse
          // of ScreenPointOf.
          POINT at{GET_X_LPARAM(lparam) - window->rect.left, GET_Y_LPARAM(lparam) - window->rect.top};
          TrackMenuBar(window, false, at, 0);
          break;
        }
        // lParam is the access key of the title to open, or 0 when Alt or F10 alone asked for the
        // bar.
        case SC_KEYMENU: TrackMenuBar(window, true, {}, static_cast<UINT>(lparam)); break;
        case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wparam == HTMENU) SendMessage(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lparam);
      return 0;
    case WM_SYSKEYDOWN: {
      const bool alt = (static_cast<uint32_t>(lparam) & kKeyContextBit) != 0;
      const bool repeated = (static_cast<uint32_t>(lparam) & kKeyPreviousStateBit) != 0;
      if (wparam == VK_F4 && alt) {
        window->menu_key = 0;
        // Posted, not sent, so the window is not closed in the middle of handling its key message.
        PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wparam == VK_MENU || wparam == VK_F10) {
        // Arms the key for the release below. Repeats must not arm it: while Alt stays held,
        // another key may already have cancelled it.
        if (!repeated) window->menu_key = static_cast<UINT>(wparam);
      } else {
        window->menu_key = 0;
        // Alt with a title's access key opens that title.
        if (alt && IsLetterOrDigit(wparam) && MenuBarHeight(window) > 0) {
          SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam));
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      // Any ordinary key between press and release cancels the pending menu.
      window->menu_key = 0;
      return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
      // Alt or F10 pressed and released with no other key between opens the menu bar.
      if (window->menu_key != 0 && wparam == window->menu_key) {
        window->menu_key = 0;
        SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!procedure) return DefWindowProc(window, message, wparam, lparam);
  return procedure(window, message, wparam, lparam);
}

WNDPROC GetWindowProcedure(HWND window) { return IsWindow(window) ? window->procedure : nullptr; }

// Returns the old procedure so that the new one can pass messages on to it through CallWindowProc.
// Null means the handle was invalid or no procedure was set.
WNDPROC SetWindowProcedure(HWND window, WNDPROC procedure) {
  if (!IsWindow(window)) return nullptr;
  WNDPROC previous = window->procedure;
  window->procedure = procedure;
  return previous;
}

intptr_t GetWindowUserData(HWND window) { return IsWindow(window) ? window->user_data : 0; }

intptr_t SetWindowUserData(HWND window, intptr_t value) {
  if (!IsWindow(window)) return 0;
  const intptr_t previous = window->user_data;
  window->user_data = value;
  return previous;
}

// Returns whether the window was visible before the call, not whether the call succeeded; an
// invalid handle also gives false.
bool ShowWindow(HWND window, int command) {
  if (!IsWindow(window)) return false;
  const bool was_visible = window->visible;
  // Acts only on a hidden window. It requests a paint and wakes the queue, since a thread waiting
  // for messages would not notice the flag.
  auto show = [window] {
    if (!window->visible) {
      SDL_ShowWindow(window->sdl);
      window->visible = true;
      window->needs_paint = true;
      detail::WakeMessageWait();
    }
  };
  switch (command) {
    case SW_HIDE:
      if (window->visible) SDL_HideWindow(window->sdl);
      window->visible = false;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      show();
      SDL_MinimizeWindow(window->sdl);
      SetMinimised(window, true);
      break;
    case SW_SHOWMAXIMIZED:
      show();
      SDL_MaximizeWindow(window->sdl);
      SetMinimised(window, false);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      show();
      // Reads the minimised flag, so it has to come before SetMinimised clears it.
      if (window->minimised) SDL_RestoreWindow(window->sdl);
      SetMinimised(window, false);
      break;
    default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
      show();
      break;
  }
  return was_visible;
}

bool IsWindowVisible(HWND window) { return IsWindow(window) && window->visible; }
bool IsIconic(HWND window) { return IsWindow(window) && window->minimised; }

// Applies the changes to SDL and the record first and sends the messages last, so the procedure
// sees the final rectangle. Moving {10, 10, 110, 60} to (30, 40) with size 200 by 100 gives {30,
// 40, 130, 90} and then {30, 40, 230, 140}. Values equal to the present ones send nothing.
bool SetWindowPos(HWND window, InsertAfter insert_after, int x, int y, int width, int height,
                  UINT flags) {
  if (!IsWindow(window)) return false;
  if (!(flags & SWP_NOZORDER)) {
    switch (insert_after) {
      case InsertAfter::TopMost:
        window->ex_style |= WS_EX_TOPMOST;
        SDL_SetWindowAlwaysOnTop(window->sdl, SDL_TRUE);
        break;
      case InsertAfter::NoTopMost:
        window->ex_style &= ~WS_EX_TOPMOST;
        SDL_SetWindowAlwaysOnTop(window->sdl, SDL_FALSE);
        break;
      case InsertAfter::Top:
        if (!(flags & SWP_NOACTIVATE)) SDL_RaiseWindow(window->sdl);
        break;
    }
  }
  if (flags & SWP_FRAMECHANGED) SetWindowStyle(window, window->style);
  const bool move = !(flags & SWP_NOMOVE) && (x != window->rect.left || y != window->rect.top);
  const int old_width = window->rect.right - window->rect.left;
  const int old_height = window->rect.bottom - window->rect.top;
  width = std::max(width, 1);
  height = std::max(height, 1);
  const bool size = !(flags & SWP_NOSIZE) && (width != old_width || height != old_height);
  if (move) {
    SDL_SetWindowPosition(window->sdl, x, y);
    // Updating the record here makes NoteWindowMoved return false for SDL's event about the same
    // move.
    window->rect = {x, y, x + old_width, y + old_height};
  }
  if (size) {
    SDL_SetWindowSize(window->sdl, width, height);
    window->rect.right = window->rect.left + width;
    window->rect.bottom = window->rect.top + height;
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
  if (move) SendMessage(window, WM_MOVE, 0, PositionParam(*window));
  if (size) {
    if (!(flags & SWP_NOREDRAW)) InvalidateRect(window, false);
    // A minimised window keeps the new size in its record but gets no WM_SIZE for it.
    if (!window->minimised) SendMessage(window, WM_SIZE, SIZE_RESTORED, SizeParam(*window));
  }
  return true;
}

bool GetWindowRect(HWND window, RECT* rect) {
  if (!IsWindow(window) || !rect) return false;
  *rect = window->rect;
  return true;
}

bool GetClientRect(HWND window, RECT* rect) {
  if (!IsWindow(window) || !rect) return false;
  // The menu bar takes its strip from the window's height: 640 by 480 with a bar of 20 leaves a
  // client area of 640 by 460. A bar taller than the window gives height 0, not a negative one.
  const int height = window->rect.bottom - window->rect.top - MenuBarHeight(window);
  *rect = {0, 0, window->rect.right - window->rect.left, std::max(height, 0)};
  return true;
}

// Only the menu strip is added, since the window rectangle used here has no borders or caption in
// it. With a strip of 20, {0, 0, 640, 480} becomes {0, -20, 640, 480}, which is 500 high.
bool AdjustWindowRectEx(RECT* rect, UINT, bool has_menu, UINT) {
  if (!rect) return false;
  if (has_menu) rect->top -= MenuBarStripHeight();
  return true;
}

UINT GetWindowStyle(HWND window) {
  if (!IsWindow(window)) return 0;
  UINT style = window->style;
  if (window->visible) style |= WS_VISIBLE;
  if (window->minimised) style |= WS_MINIMIZE;
  return style;
}

UINT GetWindowExStyle(HWND window) { return IsWindow(window) ? window->ex_style : 0; }

void SetWindowStyle(HWND window, UINT style) {
  if (!IsWindow(window)) return;
  window->style = style & ~(WS_VISIBLE | WS_MINIMIZE);
  SDL_SetWindowBordered(window->sdl, (style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
}

void SetWindowExStyle(HWND window, UINT ex_style) {
  if (!IsWindow(window)) return;
  window->ex_style = ex_style;
  SDL_SetWindowAlwaysOnTop(window->sdl, (ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

bool SetWindowTextA(HWND window, const char* text) {
  if (!IsWindow(window)) return false;
  window->title = text ? text : "";
  // The stored title keeps the program's own bytes, and only SDL's copy is converted.
  SDL_SetWindowTitle(window->sdl, TitleToUtf8(window->title.c_str()).c_str());
  return true;
}

std::string GetWindowTextA(HWND window) { return IsWindow(window) ? window->title : std::string(); }

HMENU GetMenu(HWND window) { return IsWindow(window) ? window->menu : nullptr; }

// Null removes the menu. The previous menu is not destroyed and stays with the caller; only the
// one attached at the end goes with the window.
bool SetMenu(HWND window, HMENU menu) {
  if (!IsWindow(window) || (menu && !IsMenu(menu))) return false;
  const int bar_before = MenuBarHeight(window);
  window->menu = menu;
  // The window keeps its rectangle: the client area gives the bar its room or takes it back.
  if (MenuBarHeight(window) != bar_before) {
    // The old answer no longer fits the new bar; the next pointer movement works it out again.
    window->pointer_in_bar = false;
    InvalidateRect(window, false);
    if (!window->minimised) SendMessage(window, WM_SIZE, SIZE_RESTORED, SizeParam(*window));
  }
  return true;
}

bool DrawMenuBar(HWND window) {
  if (!IsWindow(window)) return false;
  // The bar is drawn over the window's last frame: show that frame again.
  if (MenuBarHeight(window) > 0 && window->visible && !window->minimised) RepresentWindow(window);
  return true;
}

HWND GetForegroundWindow() {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  return registry.foreground;
}

// Records the foreground window at once without waiting for SDL's focus event, and sends no
// activation messages itself.
bool SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return false;
  SDL_RaiseWindow(window->sdl);
  NoteForegroundWindow(window);
  return true;
}

// A null window marks every window. The wake-up lets a thread already waiting for messages notice
// the new flag.
bool InvalidateRect(HWND window, bool) {
  if (!window) {
    ForEachWindow([](HWND each, void*) { each->needs_paint = true; }, nullptr);
  } else {
    if (!IsWindow(window)) return false;
    window->needs_paint = true;
  }
  detail::WakeMessageWait();
  return true;
}

bool RedrawWindow(HWND window, UINT flags) {
  if (flags & RDW_INVALIDATE) return InvalidateRect(window, (flags & RDW_ERASE) != 0);
  // Without RDW_INVALIDATE nothing is redrawn; the result only tells whether the handle is
  // acceptable.
  return !window || IsWindow(window);
}

bool ValidateRect(HWND window) {
  if (!IsWindow(window)) return false;
  window->needs_paint = false;
  return true;
}

// Sends WM_PAINT directly, so the drawing is done before the call returns and does not wait for
// the queue to run dry.
bool UpdateWindow(HWND window) {
  if (!IsWindow(window)) return false;
  if (window->needs_paint && window->visible && !window->minimised) {
    SendMessage(window, WM_PAINT, 0, 0);
  }
  return true;
}

bool BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsWindow(window)) return false;
  // Cleared before the drawing starts, so an invalidation made while painting survives and brings
  // another WM_PAINT.
  window->needs_paint = false;
  if (paint) GetClientRect(window, &paint->rcPaint);
  return true;
}

bool EndPaint(HWND window, const PAINTSTRUCT*) { return IsWindow(window); }

// ---- inside the platform layer ----------------------------------------------------------------

Window* WindowFromSdl(SDL_Window* sdl) {
  if (!sdl) return nullptr;
  auto* window = static_cast<Window*>(SDL_GetWindowData(sdl, kWindowDataName));
  // The stored address is trusted only if the registry still holds it.
  return IsWindow(window) ? window : nullptr;
}

// The foreground window, or else the oldest window that has no owner and is not being destroyed.
// Null when there is none.
HWND KeyboardTarget() {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  if (registry.foreground) return registry.foreground;
  for (const auto& window : registry.windows) {
    if (!window->owner && !window->destroying) return window.get();
  }
  return nullptr;
}

// Returns true only when the position differs from the record, which is what decides whether
// WM_MOVE is posted. The size is kept.
bool NoteWindowMoved(HWND window, int x, int y) {
  if (!IsWindow(window) || (window->rect.left == x && window->rect.top == y)) return false;
  const int width = window->rect.right - window->rect.left;
  const int height = window->rect.bottom - window->rect.top;
  window->rect = {x, y, x + width, y + height};
  return true;
}

bool NoteWindowResized(HWND window, int width, int height) {
  if (!IsWindow(window)) return false;
  if (window->rect.right - window->rect.left == width && window->rect.bottom - window->rect.top == height) {
    return false;
  }
  window->rect.right = window->rect.left + width;
  window->rect.bottom = window->rect.top + height;
  return true;
}

bool NoteWindowMinimised(HWND window, bool minimised) {
  if (!IsWindow(window) || window->minimised == minimised) return false;
  window->minimised = minimised;
  return true;
}

void NoteWindowShown(HWND window, bool visible) {
  if (IsWindow(window)) window->visible = visible;
}

void NoteForegroundWindow(HWND window) {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  registry.foreground = window;
}

// Picks the first match in creation order and leaves its flag set; handling the WM_PAINT has to
// clear it. A hidden or minimised window is passed over but keeps its flag until it can be seen.
HWND FindWindowNeedingPaint(HWND filter) {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  for (const auto& window : registry.windows) {
    if (filter && window.get() != filter) continue;
    if (window->needs_paint && window->visible && !window->minimised && !window->destroying) {
      return window.get();
    }
  }
  return nullptr;
}

void ForEachWindow(void (*visit)(HWND window, void* context), void* context) {
  // Called on every look at the queue: a program's few windows are listed without allocating.
  constexpr size_t kListedInPlace = 32;
  HWND listed[kListedInPlace];
  size_t count = 0;
  std::vector<HWND> more;
  {
    WindowRegistry& registry = Windows();
    std::lock_guard guard(registry.lock);
    for (const auto& window : registry.windows) {
      if (count < kListedInPlace) {
        listed[count++] = window.get();
      } else {
        more.push_back(window.get());
      }
    }
  }
  // The visits run without the lock, because visitors may call functions that take it. Each handle
  // is checked again just before its visit, as an earlier visit may have destroyed that window.
  for (size_t i = 0; i < count; ++i) {
    if (IsWindow(listed[i])) visit(listed[i], context);
  }
  for (HWND window : more) {
    if (IsWindow(window)) visit(window, context);
  }
}

// False on every thread until a window has been created, and again after ShutdownWindowSystem has
// reset the record.
bool IsVideoThread() {
  WindowRegistry& registry = Windows();
  std::lock_guard guard(registry.lock);
  return registry.has_video_thread && registry.video_thread == std::this_thread::get_id();
}

}  // namespace platform::win
