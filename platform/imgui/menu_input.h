#pragma once
// What an open menu takes from the user: pointer moves and clicks in the coordinates of the
// window the menu is drawn in, and key presses, from an input source that is SDL's event queue
// on screen and a script in tests.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imgui/menu_layout.h"
#include "platform/win/types.h"

namespace platform::imgui {

struct MenuEvent {
  enum class Kind {
    MouseMove,
    MouseDown,
    MouseUp,
    MouseLeave,  // the pointer left the window
    Key,         // a key went down: `key` is its virtual key
    Cancel,      // the user turned elsewhere (another window clicked, focus lost, quit)
  };
  Kind kind = Kind::MouseMove;
  win::POINT at;     // window coordinates, for the mouse kinds
  int button = 1;    // 1 left, 2 right, 3 middle
  win::UINT key = 0;
};

// What is shown while a source is asked for events.
struct MenuScreen {
  // The menu bar the menu was opened from (none for a pop-up), with its titles.
  std::vector<const MenuPanelLayout*> bars;
  // The open drop-down panels, outermost first, and the highlighted item of each (-1 none).
  std::vector<const MenuPanelLayout*> panels;
  std::vector<int> highlighted;
  // The SDL window id of the window the menu is drawn in.
  uint32_t host_id = 0;
  bool tracking = false;
};

class MenuInput {
 public:
  virtual ~MenuInput() = default;
  // The events that arrived since the last call; never waits.
  virtual std::vector<MenuEvent> Take(const MenuScreen& screen) = 0;
  // A menu closed: events held back for other windows go back to them.
  virtual void TrackingEnded() {}
};

// SDL's event queue as a source (what menus read unless told otherwise).
std::unique_ptr<MenuInput> MakeSdlMenuInput();
// The source menus read from; null puts SDL's event queue back. Tests install a script.
void SetMenuInput(std::unique_ptr<MenuInput> input);
MenuInput& CurrentMenuInput();

}  // namespace platform::imgui
