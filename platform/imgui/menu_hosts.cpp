#include "platform/imgui/menu_hosts.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/imgui/menu_painter.h"
#include "platform/imgui/menu_session.h"
#include "platform/win/menu_bar.h"
#include "platform/win/window.h"
#include "platform/win/window_frame.h"
#include "platform/win/window_object.h"

namespace platform::imgui {
namespace {

std::map<HWND, int>& HotTitles() {
  static std::map<HWND, int> titles;
  return titles;
}

std::vector<std::pair<SDL_Window*, std::function<void()>>>& DialogHosts() {
  static std::vector<std::pair<SDL_Window*, std::function<void()>>> hosts;
  return hosts;
}

struct Snapshot {
  SDL_Window* window = nullptr;
  std::vector<uint8_t> pixels;
  bool taken = false;
};
Snapshot snapshot;

bool Contains(SDL_Window* window, win::POINT point) {
  if (!window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
}

}  // namespace

MenuPanelLayout BarLayoutOf(HWND window) {
  const int height = win::MenuBarHeight(window);
  if (height == 0) return {};
  win::RECT rect;
  win::GetWindowRect(window, &rect);
  return LayoutMenuBar(win::GetMenu(window), {0, 0, rect.right - rect.left, height}, MenuMeasure(), MenuPaintMetrics());
}

void SetHotTitle(HWND window, int title) {
  auto& titles = HotTitles();
  const auto found = titles.find(window);
  const int before = found == titles.end() ? -1 : found->second;
  if (title < 0) {
    titles.erase(window);
  } else {
    titles[window] = title;
  }
  if (before != title && win::IsWindow(window)) RedrawHost(window->sdl);
}

int HotTitle(HWND window) {
  const auto found = HotTitles().find(window);
  return found == HotTitles().end() ? -1 : found->second;
}

void ForgetHotTitles() { HotTitles().clear(); }

void SetDialogMenuHost(SDL_Window* window, std::function<void()> redraw) {
  ForgetDialogMenuHost(window);
  DialogHosts().emplace_back(window, std::move(redraw));
}

void ForgetDialogMenuHost(SDL_Window* window) {
  std::erase_if(DialogHosts(), [window](const auto& host) { return host.first == window; });
}

namespace {

// What is over `window` now; `idle_bar` keeps the bar's layout while no menu is open.
MenuScene SceneFor(SDL_Window* window, MenuPanelLayout* idle_bar) {
  MenuScene scene;
  if (MenuSessionHost() == window) scene = MenuSessionScene();
  HWND owner = win::WindowFromSdl(window);
  if (!scene.bar && owner && win::MenuBarHeight(owner) > 0) {
    *idle_bar = BarLayoutOf(owner);
    scene.bar = idle_bar;
    scene.bar_highlighted = MenuSessionHost() == window ? -1 : HotTitle(owner);
  }
  return scene;
}

}  // namespace

void RedrawHost(SDL_Window* host) {
  if (!host) return;
  if (HWND window = win::WindowFromSdl(host)) {
    if (!window->visible || window->minimised) return;
    // A presenter amid its frame shows the menus with the frame's end.
    if (win::HasWindowPresenter(window)) {
      win::RepresentWindow(window);
      return;
    }
    MenuPanelLayout idle_bar;
    const bool wanted = snapshot.window == host && !snapshot.taken;
    PaintMenusAlone(host, SceneFor(host, &idle_bar), wanted ? &snapshot.pixels : nullptr);
    if (wanted) snapshot.taken = true;
    return;
  }
  for (const auto& [window, redraw] : DialogHosts()) {
    if (window == host) {
      redraw();
      return;
    }
  }
}

void PaintMenuOverlay(SDL_Window* window) {
  MenuPanelLayout idle_bar;
  const MenuScene scene = SceneFor(window, &idle_bar);
  const bool wanted = snapshot.window == window && !snapshot.taken;
  if (scene.empty() && !wanted) return;
  PaintMenus(window, scene, wanted ? &snapshot.pixels : nullptr);
  if (wanted) snapshot.taken = true;
}

SDL_Window* HostAround(win::POINT point) {
  std::vector<SDL_Window*> candidates;
  win::ForEachWindow(
      [](HWND window, void* list) {
        if (window->sdl && window->visible && !window->minimised) {
          static_cast<std::vector<SDL_Window*>*>(list)->push_back(window->sdl);
        }
      },
      &candidates);
  for (const auto& host : DialogHosts()) candidates.push_back(host.first);
  for (SDL_Window* candidate : candidates) {
    if (Contains(candidate, point) && SDL_GetKeyboardFocus() == candidate) return candidate;
  }
  for (SDL_Window* candidate : candidates) {
    if (Contains(candidate, point)) return candidate;
  }
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (std::find(candidates.begin(), candidates.end(), focused) != candidates.end()) return focused;
  return candidates.empty() ? nullptr : candidates.back();
}

bool SnapshotHost(SDL_Window* host, std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!host || !rgba || !width || !height) return false;
  snapshot = {host, {}, false};
  RedrawHost(host);
  const bool taken = snapshot.taken;
  *rgba = std::move(snapshot.pixels);
  snapshot = {};
  SDL_GL_GetDrawableSize(host, width, height);
  return taken && rgba->size() == static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4;
}

}  // namespace platform::imgui
