/*
 * Ties together whoever presents frames into a window and the overlay drawn over them. A single
 * overlay painter serves the whole process, while the callback that shows the last frame again is
 * kept in each window. Both are optional: without them, painting does nothing and representing
 * returns false.
 */
#include "platform/win/window_frame.h"

#include <algorithm>

#include "platform/win/menu_bar.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

WindowOverlayPainter overlay_painter = nullptr;

}  // namespace

void SetWindowOverlayPainter(WindowOverlayPainter painter) { overlay_painter = painter; }

void PaintWindowOverlay(SDL_Window* window) {
  if (overlay_painter && window) overlay_painter(window);
}

void SetWindowRepresenter(HWND window, WindowRepresenter represent, void* presenter) {
  if (!IsWindow(window)) return;
  window->representer = represent;
  window->presenter = presenter;
}

// A presenter that leaves after another has registered does not remove the newer registration.
void ClearWindowRepresenter(HWND window, void* presenter) {
  if (!IsWindow(window) || window->presenter != presenter) return;
  window->representer = nullptr;
  window->presenter = nullptr;
}

bool RepresentWindow(HWND window) {
  if (!IsWindow(window) || !window->representer) return false;
  return window->representer(window->presenter);
}

bool HasWindowPresenter(HWND window) { return IsWindow(window) && window->representer; }

RECT ClientAreaInDrawable(SDL_Window* window) {
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  int window_width = 0;
  int window_height = 0;
  SDL_GetWindowSize(window, &window_width, &window_height);
  const int bar = MenuBarHeight(WindowFromSdl(window));
  // A high-density display has more drawable pixels than window units.
  const int scaled = window_height > 0 ? bar * height / window_height : bar;
  // A 20-unit bar in a window 600 units and 1200 pixels high gives top 40. The clamp keeps top
  // from passing bottom.
  return {0, std::min(scaled, height), width, height};
}

}  // namespace platform::win
