// Which camp menu stands in front of a running game, and whether its list has been shown long
// enough to take the pointer: what real start-up tests wait on before they point and click.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"
#include "camp/system/camp_process.h"
#include "menu2/widgets.h"

namespace camp_menus_in_front {

// Frames the game has drawn since it started.
inline uint32_t DrawnFrames() { return menu2::CWidgets::GetInstance().draw_serial; }

inline std::shared_ptr<velkor::camp::node_t> Focused() {
  if (velkor::camp::running_camp_system() == nullptr || velkor::camp::focus_stack.empty()) return nullptr;
  return velkor::camp::focus_stack.back().lock();
}

template <class Menu>
Menu* FocusedAs() {
  return dynamic_cast<Menu*>(Focused().get());
}

// The menu in front, its list shown for a few frames: its rows lie where they are drawn and it
// takes the pointer.
template <class Menu>
Menu* Ready() {
  static uint32_t seen_at = 0;
  static const void* seen = nullptr;
  Menu* menu = FocusedAs<Menu>();
  if (menu == nullptr || !menu->menu() || !menu->menu()->grid->IsFront()) {
    seen = nullptr;
    return nullptr;
  }
  const menu2::CMenu2& grid = *menu->menu()->grid;
  if (grid.drawn_serial != menu2::CWidgets::GetInstance().previous_draw_serial) return nullptr;
  if (seen != &grid) {
    seen = &grid;
    seen_at = DrawnFrames();
  }
  return DrawnFrames() >= seen_at + 3 ? menu : nullptr;
}

}  // namespace camp_menus_in_front
