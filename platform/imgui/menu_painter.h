#pragma once
// Menus drawn with Dear ImGui inside the window they belong to, over its picture, after the
// frame and before it is shown. One OpenGL context and one ImGui context serve every window,
// with the dialogs' Japanese face (dialog_font.h).
#include <cstdint>
#include <vector>

#include "platform/imgui/menu_layout.h"

struct SDL_Window;

namespace platform::imgui {

// The menu font's height and the metrics that go with it.
const MenuMetrics& MenuPaintMetrics();
// Text widths in the menu font; builds the font on first use (no window needed).
MenuTextMeasure MenuMeasure();

// What is drawn over one window, in the window's coordinates: its menu bar (a highlighted title,
// and whether that title's drop-down is open) and the open menu's panels, outermost first.
struct MenuScene {
  const MenuPanelLayout* bar = nullptr;
  int bar_highlighted = -1;
  bool bar_open = false;
  std::vector<const MenuPanelLayout*> panels;
  std::vector<int> highlighted;
  bool empty() const { return !bar && panels.empty(); }
};

// Draws the scene into the window's back buffer, over what the frame left there. With `pixels`,
// the whole drawable is read back afterwards (RGBA rows, top row first). False when no OpenGL
// context can be had for the window.
bool PaintMenus(SDL_Window* window, const MenuScene& scene, std::vector<uint8_t>* pixels = nullptr);
// For a window nobody presents into: clears it to black, paints the scene and shows it.
bool PaintMenusAlone(SDL_Window* window, const MenuScene& scene, std::vector<uint8_t>* pixels = nullptr);

}  // namespace platform::imgui
