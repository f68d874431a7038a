#pragma once
// The loop of an open menu: takes the user's input, keeps a window for each open panel, draws
// them, and returns once the tracker is done. Other windows get nothing meanwhile but their
// cross-thread sends, as behind any menu.
#include <cstdint>

#include "platform/imgui/menu_layout.h"
#include "platform/imgui/menu_tracker.h"

namespace platform::imgui {

// The menu bar a drop-down was opened from, kept up to date while the menu is open.
class MenuSessionBar {
 public:
  virtual ~MenuSessionBar() = default;
  // Lays the bar out again where its window now stands (the tracker reads the layout).
  virtual void Relayout() = 0;
  virtual const MenuPanelLayout& layout() const = 0;
  virtual void Draw(int title, bool open) = 0;
  virtual uint32_t window_id() const = 0;
};

// Runs until the tracker has finished and returns the command chosen (0 for none).
win::UINT RunMenuSession(MenuTracker& tracker, MenuSessionBar* bar);
// True while a menu is open (only one can be).
bool IsMenuSessionRunning();

// The usable area of the display around a point (the first display's when none holds it).
win::RECT ScreenAround(win::POINT point);

}  // namespace platform::imgui
