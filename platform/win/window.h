#pragma once
// Top-level windows: classes, creation and destruction, the window procedure, visibility,
// placement, styles, title, menu bar, painting and activation. Every window is an SDL window
// created for OpenGL rendering. The window rectangle is the client area in screen
// coordinates: the window manager draws and places the frame around it.
//
// Window functions belong to the thread that created the window (the main thread).
#include <cstdint>
#include <string>

#include "platform/win/menu.h"
#include "platform/win/types.h"

namespace platform::win {

// Class styles.
inline constexpr UINT CS_DBLCLKS = 0x0008;

// Window styles and extended styles.
inline constexpr UINT WS_POPUP = 0x80000000;
inline constexpr UINT WS_MINIMIZE = 0x20000000;
inline constexpr UINT WS_VISIBLE = 0x10000000;
inline constexpr UINT WS_MAXIMIZE = 0x01000000;
inline constexpr UINT WS_CAPTION = 0x00C00000;
inline constexpr UINT WS_SYSMENU = 0x00080000;
inline constexpr UINT WS_MINIMIZEBOX = 0x00020000;
inline constexpr UINT WS_EX_TOPMOST = 0x00000008;
inline constexpr UINT WS_EX_APPWINDOW = 0x00040000;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;

// Where SetWindowPos puts the window in the z-order (unless SWP_NOZORDER).
enum class InsertAfter { Top, TopMost, NoTopMost };

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_FRAME = 0x0400;

struct WindowClass {
  UINT style = 0;
  WNDPROC procedure = nullptr;
  std::string name;
};

// False when a class of that name exists already.
bool RegisterClassExA(const WindowClass& window_class);
bool UnregisterClassA(const char* name);

// Creates a window of a registered class (title in code page 932), sends it WM_CREATE (a result
// of -1 destroys it again) and shows it when the style has WS_VISIBLE. Null on failure; the
// reason is then in GetLastWindowError.
HWND CreateWindowExA(UINT ex_style, const char* class_name, const char* title, UINT style, int x,
                     int y, int width, int height, HWND owner, HMENU menu);
// Sends WM_DESTROY, destroys the attached menu and the window's timers, and forgets the window.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
// The text of the last creation failure (UTF-8).
std::string GetLastWindowError();

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The procedure that receives the window's messages; replacing it returns the previous one.
WNDPROC GetWindowProcedure(HWND window);
WNDPROC SetWindowProcedure(HWND window, WNDPROC procedure);
intptr_t GetWindowUserData(HWND window);
intptr_t SetWindowUserData(HWND window, intptr_t value);

// Returns whether the window was visible before.
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);

bool SetWindowPos(HWND window, InsertAfter insert_after, int x, int y, int width, int height,
                  UINT flags);
bool GetWindowRect(HWND window, RECT* rect);
bool GetClientRect(HWND window, RECT* rect);
// The frame a window of this style has around its client area (none: the window manager's
// frame lies outside the window rectangle).
bool AdjustWindowRectEx(RECT* rect, UINT style, bool has_menu, UINT ex_style);

UINT GetWindowStyle(HWND window);
UINT GetWindowExStyle(HWND window);
// A caption gives the window a frame; WS_EX_TOPMOST keeps it above the others.
void SetWindowStyle(HWND window, UINT style);
void SetWindowExStyle(HWND window, UINT ex_style);

bool SetWindowTextA(HWND window, const char* text);  // code page 932
std::string GetWindowTextA(HWND window);

// The menu bar. Attaching one hands it to the window (destroyed with it); detaching it (null)
// hands it back.
HMENU GetMenu(HWND window);
bool SetMenu(HWND window, HMENU menu);
bool DrawMenuBar(HWND window);

HWND GetForegroundWindow();
bool SetForegroundWindow(HWND window);

// Painting: an invalidated window receives WM_PAINT once nothing else waits.
struct PAINTSTRUCT {
  RECT rcPaint;
  bool fErase = false;
};
bool InvalidateRect(HWND window, bool erase);  // null: every window
bool RedrawWindow(HWND window, UINT flags);
bool ValidateRect(HWND window);
bool UpdateWindow(HWND window);  // sends WM_PAINT at once when the window needs one
bool BeginPaint(HWND window, PAINTSTRUCT* paint);
bool EndPaint(HWND window, const PAINTSTRUCT* paint);

// Initialises SDL's video once (windows, displays, message boxes need it); false with the
// reason when it cannot start. A driver that shows nothing (offscreen, dummy) is taken only
// when SDL_VIDEODRIVER names it: without a display there is no video.
bool EnsureVideo(std::string* error);

// Before the video starts: asks for the offscreen driver unless SDL_VIDEODRIVER names a driver
// already, so a tool draws headless whether or not a display is open.
void PreferHeadlessVideo();

// Once no window is left: forgets the foreground window and the window thread, so that the next
// window may belong to another thread. SDL's video stays loaded for the rest of the process.
void ShutdownWindowSystem();

}  // namespace platform::win
