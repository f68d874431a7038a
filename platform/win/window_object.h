#pragma once
// Inside the platform layer only: what a window handle stands for.
#include "platform/win/sdl_headers.h"

#include <string>
#include <thread>

#include "platform/win/menu.h"
#include "platform/win/types.h"
#include "platform/win/window.h"
#include "platform/win/window_frame.h"
#include "platform/win/window_handle.h"

namespace platform::win {

struct Window {
  SDL_Window* sdl = nullptr;  // created with SDL_WINDOW_OPENGL so the graphics layer can render into it
  WNDPROC procedure = nullptr;
  std::string class_name;
  UINT class_style = 0;
  std::string title;  // code page 932
  UINT style = 0;
  UINT ex_style = 0;
  HMENU menu = nullptr;
  HWND owner = nullptr;
  RECT rect;  // client area in screen coordinates
  bool visible = false;
  bool minimised = false;
  bool needs_paint = false;
  bool destroying = false;
  intptr_t user_data = 0;
  std::thread::id thread;
  WindowRepresenter representer = nullptr;  // shows the last frame again (the graphics device)
  void* presenter = nullptr;
  bool pointer_in_bar = false;  // the pointer over the menu bar's strip, at `bar_pointer`
  POINT bar_pointer;            // window coordinates
  bool cursor_hidden_outside_bar = false;  // the arrow shows over the bar; the client's choice comes back
  UINT menu_key = 0;            // Alt or F10 pressed alone: its release opens the menu bar
};

// The live window behind an SDL window, or null.
Window* WindowFromSdl(SDL_Window* sdl);
// The window that receives keyboard input when an event names no window: the foreground
// window, else the first live window.
HWND KeyboardTarget();
// Apply what the window manager reported; true when it differs from what the window knew
// (a change the program made itself was announced already).
bool NoteWindowMoved(HWND window, int x, int y);
bool NoteWindowResized(HWND window, int width, int height);
bool NoteWindowMinimised(HWND window, bool minimised);
void NoteWindowShown(HWND window, bool visible);
void NoteForegroundWindow(HWND window);
// The first live window (in creation order) that needs painting and matches the filter.
HWND FindWindowNeedingPaint(HWND filter);
// Every live window, in creation order.
void ForEachWindow(void (*visit)(HWND window, void* context), void* context);
// True on the thread that created the first window.
bool IsVideoThread();

}  // namespace platform::win
