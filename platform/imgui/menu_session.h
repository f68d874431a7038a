#pragma once
// The loop of an open menu: takes the user's input, has the window the menu is drawn in shown
// again whenever what the menu shows changed, and returns once the tracker is done. Other
// windows get nothing meanwhile but their cross-thread sends, as behind any menu.
#include "platform/win/sdl_headers.h"

#include <cstdint>

#include "platform/imgui/menu_layout.h"
#include "platform/imgui/menu_painter.h"
#include "platform/imgui/menu_tracker.h"

namespace platform::imgui {

// The menu bar a drop-down was opened from, kept up to date while the menu is open.
class MenuSessionBar {
 public:
  virtual ~MenuSessionBar() = default;
  // Lays the bar out again as its window now stands (the tracker reads the layout).
  virtual void Relayout() = 0;
  virtual const MenuPanelLayout& layout() const = 0;
};

// Runs until the tracker has finished and returns the command chosen (0 for none). The menu is
// drawn inside `host`, in its coordinates.
win::UINT RunMenuSession(MenuTracker& tracker, SDL_Window* host, MenuSessionBar* bar);
// True while a menu is open (only one can be).
bool IsMenuSessionRunning();
// The window the open menu is drawn in (null when none is open) and what it shows there.
SDL_Window* MenuSessionHost();
MenuScene MenuSessionScene();

// Shows `host` again with what is drawn over it now.
void RedrawMenuHost(SDL_Window* host);

}  // namespace platform::imgui
