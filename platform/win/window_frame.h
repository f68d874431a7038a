#pragma once
// Inside the platform layer only: what is drawn over a window's picture after each frame and
// before it is shown (the menu bar and open menus), and showing the last frame again when only
// that overlay changed.
#include "platform/win/sdl_headers.h"

#include "platform/win/types.h"
#include "platform/win/window_handle.h"

namespace platform::win {

// Called with the window's drawable bound, after the frame and before the buffers swap.
using WindowOverlayPainter = void (*)(SDL_Window* window);
void SetWindowOverlayPainter(WindowOverlayPainter painter);
void PaintWindowOverlay(SDL_Window* window);

// Whoever presents frames into a window (the graphics device) can show its last one again.
using WindowRepresenter = bool (*)(void* presenter);
void SetWindowRepresenter(HWND window, WindowRepresenter represent, void* presenter);
// Forgets the representer when it is still `presenter`'s.
void ClearWindowRepresenter(HWND window, void* presenter);
// False when nobody presents into the window or its presenter cannot now (it is amid a frame).
bool RepresentWindow(HWND window);
bool HasWindowPresenter(HWND window);

// The pointer is at (x, y) in the window (window coordinates, the bar's strip included): whether it
// is over the menu bar, with the arrow over it. Whoever takes the pointer's moves says so.
void NoteWindowPointer(HWND window, int x, int y);

// The client area in the window's drawable pixels (top row 0): below the menu bar's strip.
RECT ClientAreaInDrawable(SDL_Window* window);

}  // namespace platform::win
