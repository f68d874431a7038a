#pragma once
// The windows menus are drawn in, and what is drawn over each: a program window (win::Window)
// shows its menu bar and the menus opened in it, drawn over its frame whenever the frame is
// presented; a dialog window shows the pop-up menus opened over it. A window is shown again
// through whoever presents into it: the graphics device, the dialog renderer, or, for a window
// nobody presents into, the menus themselves over black.
#include "platform/win/sdl_headers.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/imgui/menu_layout.h"
#include "platform/win/types.h"
#include "platform/win/window_handle.h"

namespace platform::imgui {

// The titles of the window's bar in its strip (window coordinates); empty without a bar.
const MenuPanelLayout& BarLayoutOf(HWND window);
// The title under the pointer while no menu is open (-1 none); a change has the window shown
// again.
void SetHotTitle(HWND window, int title);
int HotTitle(HWND window);
void ForgetHotTitles();

// Dialog windows draw the pop-ups opened over them when they are drawn; `redraw` draws one.
void SetDialogMenuHost(SDL_Window* window, std::function<void()> redraw);
void ForgetDialogMenuHost(SDL_Window* window);

void RedrawHost(SDL_Window* host);
// Draws what is over the window's picture now, after its frame and before it is shown.
void PaintMenuOverlay(SDL_Window* window);
// Where a pop-up without an owner window goes: the window of ours under the point (screen
// coordinates), else the one with the keyboard focus, else any shown.
SDL_Window* HostAround(win::POINT point);

// Shows the window again and returns its whole drawable as shown (RGBA rows, top row first).
bool SnapshotHost(SDL_Window* host, std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace platform::imgui
