/*
 * Connects the window layer's menu hooks to the tracker and the session loop. Installing registers
 * the two presenters, the bar height, the overlay painter and a pump hook. A presenter then finds
 * the host window, builds a MenuTracker in that window's coordinates, opens the menu and lets
 * RunMenuSession return the command. Between menus, pump passes keep the hot title under the
 * pointer; while a session runs, both presenters and that pass return at once.
 */
#include "platform/imgui/menu_renderer.h"

#include <SDL.h>

#include "platform/imgui/menu_hosts.h"
#include "platform/imgui/menu_painter.h"
#include "platform/imgui/menu_session.h"
#include "platform/imgui/menu_tracker.h"
#include "platform/win/menu_bar.h"
#include "platform/win/pump_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_frame.h"
#include "platform/win/window_object.h"

namespace platform::imgui {
namespace {

// The whole window: menus stay inside it.
win::RECT WindowArea(SDL_Window* host) {
  int width = 0;
  int height = 0;
  if (host) SDL_GetWindowSize(host, &width, &height);
  // With no usable window size the menu gets the whole signed 16-bit range, so placement is
  // practically unbounded.
  if (width <= 0 || height <= 0) return {-32768, -32768, 32767, 32767};
  return {0, 0, width, height};
}

// The origin used to turn screen points into window ones. The program's own window rectangle comes
// first, SDL's position second.
win::POINT ScreenCorner(SDL_Window* host) {
  int x = 0;
  int y = 0;
  if (HWND window = win::WindowFromSdl(host)) {
    win::RECT rect;
    win::GetWindowRect(window, &rect);
    return {rect.left, rect.top};
  }
  if (host) SDL_GetWindowPosition(host, &x, &y);
  return {x, y};
}

// Relayout assigns into the same layout_ object, so the address handed to the tracker stays valid
// while its contents change.
class WindowBar : public MenuSessionBar {
 public:
  explicit WindowBar(HWND window) : window_(window) { Relayout(); }
  void Relayout() override { layout_ = BarLayoutOf(window_); }
  const MenuPanelLayout& layout() const override { return layout_; }

 private:
  HWND window_;
  MenuPanelLayout layout_;
};

win::MessagePumpHook& ChainedHook() {
  static win::MessagePumpHook hook = nullptr;
  return hook;
}

bool ServeMenusAndChained() {
  bool busy = ServeMenuBars();
  // next() stands on the left of || so that the chained hook runs even when the bars were busy.
  if (win::MessagePumpHook next = ChainedHook()) busy = next() || busy;
  return busy;
}

}  // namespace

void InstallMenuRenderer() {
  win::SetPopupMenuPresenter(&PresentPopupMenu);
  win::SetMenuBarPresenter(&PresentMenuBar);
  win::SetMenuBarHeight(MenuPaintMetrics().bar_height);
  win::SetWindowOverlayPainter(&PaintMenuOverlay);
  const win::MessagePumpHook previous = win::SetMessagePumpHook(&ServeMenusAndChained);
  // On a second call the previous hook is this one; chaining it would make ServeMenusAndChained
  // call itself without end.
  if (previous != &ServeMenusAndChained) ChainedHook() = previous;
}

win::UINT PresentPopupMenu(win::HMENU menu, win::UINT flags, int x, int y, HWND owner) {
  if (IsMenuSessionRunning() || !win::IsMenu(menu)) return 0;
  SDL_Window* host = win::IsWindow(owner) && owner->sdl ? owner->sdl : HostAround({x, y});
  const win::POINT corner = ScreenCorner(host);
  MenuTracker tracker(owner, MenuMeasure(), MenuPaintMetrics(), WindowArea(host));
  // Screen to window coordinates: a point at (500, 400) with the window's corner at (300, 250)
  // opens at (200, 150).
  tracker.OpenPopup(menu, {x - corner.x, y - corner.y}, flags);
  return RunMenuSession(tracker, host, nullptr);
}

win::UINT PresentMenuBar(HWND window, bool keyboard, win::POINT at, win::UINT key) {
  if (IsMenuSessionRunning() || !win::IsWindow(window) || !window->sdl) return 0;
  SetHotTitle(window, -1);
  // Declared before the tracker, which is given a pointer to its layout, and so destroyed after
  // it.
  WindowBar bar(window);
  MenuTracker tracker(window, MenuMeasure(), MenuPaintMetrics(), WindowArea(window->sdl));
  if (keyboard) {
    tracker.OpenBarByKeyboard(&bar.layout(), key);
  } else {
    const int title = ItemAt(bar.layout(), at);
    if (title < 0) return 0;
    tracker.OpenFromBar(&bar.layout(), title);
  }
  // Opening may already have finished the tracker; its choice is then returned without running a
  // loop.
  return tracker.finished() ? tracker.chosen() : RunMenuSession(tracker, window->sdl, &bar);
}

bool ServeMenuBars() {
  if (IsMenuSessionRunning()) return false;
  win::ForEachWindow(
      [](HWND window, void*) {
        const bool shown = win::MenuBarHeight(window) > 0 && window->visible && !window->minimised;
        // A hidden or minimised window, or one whose bar the pointer has left, gets -1, which
        // clears its earlier highlight below.
        const int title = shown && window->pointer_in_bar ? ItemAt(BarLayoutOf(window), window->bar_pointer) : -1;
        if (title != HotTitle(window)) SetHotTitle(window, title);
      },
      nullptr);
  // The pointer's moves wake the queue: nothing to do while it waits.
  return false;
}

bool SnapshotWindow(HWND window, std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!win::IsWindow(window) || !window->sdl) return false;
  return SnapshotHost(window->sdl, rgba, width, height);
}

}  // namespace platform::imgui
