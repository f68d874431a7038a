#pragma once
// What menus take from the user: pointer moves and clicks in screen coordinates and key
// presses, from an input source that is SDL's event queue on screen and a script in tests.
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
    MouseLeave,  // the pointer left the menu windows
    Key,         // a key went down: `key` is its virtual key
    Cancel,      // the user turned elsewhere (another window clicked, focus lost, quit)
  };
  Kind kind = Kind::MouseMove;
  win::POINT at;     // screen coordinates, for the mouse kinds
  int button = 1;    // 1 left, 2 right, 3 middle
  win::UINT key = 0;
};

// What is on the screen while a source is asked for events.
struct MenuScreen {
  // The menu bars shown, each with its titles.
  std::vector<const MenuPanelLayout*> bars;
  // The open drop-down panels, outermost first, and the highlighted item of each (-1 none).
  std::vector<const MenuPanelLayout*> panels;
  std::vector<int> highlighted;
  // SDL window ids of the bars and panels (none for windowless panels).
  std::vector<uint32_t> window_ids;
  // True while a menu is open: the source then also takes the keyboard and watches for the
  // user turning elsewhere.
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

// The source menus read from; null puts SDL's event queue back. Tests install a script.
void SetMenuInput(std::unique_ptr<MenuInput> input);
MenuInput& CurrentMenuInput();

}  // namespace platform::imgui
