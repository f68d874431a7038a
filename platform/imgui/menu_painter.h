#pragma once
// Menus on screen: each panel and each menu bar is a small borderless SDL window of its own,
// drawn with Dear ImGui. One OpenGL context and one ImGui context serve every menu window (a
// frame per window), with the dialogs' Japanese face (dialog_font.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imgui/menu_layout.h"

struct SDL_Window;

namespace platform::imgui {

// The menu font's height and the metrics that go with it.
const MenuMetrics& MenuPaintMetrics();
// Text widths in the menu font; builds the font on first use (no window needed).
MenuTextMeasure MenuMeasure();

class MenuSurface {
 public:
  enum class Kind { Bar, Panel };
  // A window covering `rect` (screen coordinates). A bar follows `parent` in the window
  // manager's stacking. Null when no window or OpenGL context can be had: the menu then works
  // without being shown.
  static std::unique_ptr<MenuSurface> Open(Kind kind, const win::RECT& rect, SDL_Window* parent);
  ~MenuSurface();
  MenuSurface(const MenuSurface&) = delete;
  MenuSurface& operator=(const MenuSurface&) = delete;

  uint32_t window_id() const { return window_id_; }
  const win::RECT& rect() const { return rect_; }
  void MoveTo(const win::RECT& rect);

  // Draws `layout` (a drop-down with its highlighted item, or a bar with its highlighted title
  // and whether that title's drop-down is open). With `pixels`, the frame is read back (RGBA
  // rows, top row first).
  void DrawPanel(const MenuPanelLayout& layout, int highlighted, std::vector<uint8_t>* pixels = nullptr);
  void DrawBar(const MenuPanelLayout& layout, int highlighted, bool open, std::vector<uint8_t>* pixels = nullptr);

 private:
  MenuSurface() = default;
  template <typename Draw>
  void Render(Draw draw, std::vector<uint8_t>* pixels);

  Kind kind_ = Kind::Panel;
  SDL_Window* window_ = nullptr;
  uint32_t window_id_ = 0;
  win::RECT rect_;
};

}  // namespace platform::imgui
