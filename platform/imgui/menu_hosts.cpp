/*
 * Works out which menus lie over a window, gets that window drawn again, and finds a window for a
 * pop-up to open in. RedrawHost sends a program window to its presenter or, without one, to
 * PaintMenusAlone, and a dialog window to its registered callback. Frames presented elsewhere pick
 * up their menus through PaintMenuOverlay; both paths take the scene from SceneFor. A snapshot is
 * a shared request that the first paint of the wanted window fills. This shared state has no lock,
 * so calls must not overlap across threads.
 */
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

// A window without an entry has no hot title, which HotTitle reports as -1; SetHotTitle erases the
// entry for negative titles, so none are stored.
std::map<HWND, int>& HotTitles() {
  static std::map<HWND, int> titles;
  return titles;
}

std::vector<std::pair<SDL_Window*, std::function<void()>>>& DialogHosts() {
  static std::vector<std::pair<SDL_Window*, std::function<void()>>> hosts;
  return hosts;
}

// The request SnapshotHost leaves for the paint functions. `taken` keeps a second paint of the
// same window from replacing the pixels.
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
  // The right and bottom edges are outside: a window at x 100 with width 50 covers 100 to 149.
  return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
}

}  // namespace

const MenuPanelLayout& BarLayoutOf(HWND window) {
  // Laid out again only when the menus, the window's width or the font change: the bar is
  // drawn every frame, and reading its texts allocates.
  struct Cached {
    win::HMENU menu = nullptr;
    win::UINT revision = 0;
    int width = -1;
    int height = -1;
    int font_height = -1;
    MenuPanelLayout layout;
  };
  // Map entries stay where they are when others are added, so the returned reference survives
  // calls for other windows. It ends when this window's bar height becomes 0 and the entry is
  // erased, and its contents change on a new layout.
  static std::map<HWND, Cached> cache;
  static const MenuPanelLayout none;
  const int height = win::MenuBarHeight(window);
  if (height == 0) {
    cache.erase(window);
    return none;
  }
  win::RECT rect;
  win::GetWindowRect(window, &rect);
  const MenuMetrics& metrics = MenuPaintMetrics();
  Cached& entry = cache[window];
  const win::HMENU menu = win::GetMenu(window);
  const int width = rect.right - rect.left;
  if (entry.menu != menu || entry.revision != win::MenuRevision() || entry.width != width ||
      entry.height != height || entry.font_height != metrics.font_height) {
    entry = {menu, win::MenuRevision(), width, height, metrics.font_height,
             LayoutMenuBar(menu, {0, 0, width, height}, MenuMeasure(), metrics)};
  }
  return entry.layout;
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
  // The handle is checked first because `window->sdl` reads through it. An unchanged title causes
  // no redraw, so repeated pointer moves over one title cost nothing here.
  if (before != title && win::IsWindow(window)) RedrawHost(window->sdl);
}

int HotTitle(HWND window) {
  const auto found = HotTitles().find(window);
  return found == HotTitles().end() ? -1 : found->second;
}

void ForgetHotTitles() { HotTitles().clear(); }

// Registering the same window again replaces its callback and moves it to the end of the list,
// which HostAround's last fallback depends on.
void SetDialogMenuHost(SDL_Window* window, std::function<void()> redraw) {
  ForgetDialogMenuHost(window);
  DialogHosts().emplace_back(window, std::move(redraw));
}

void ForgetDialogMenuHost(SDL_Window* window) {
  std::erase_if(DialogHosts(), [window](const auto& host) { return host.first == window; });
}

namespace {

// What is over `window` now.
MenuScene SceneFor(SDL_Window* window) {
  MenuScene scene;
  if (MenuSessionHost() == window) scene = MenuSessionScene();
  HWND owner = win::WindowFromSdl(window);
  // A session scene that brings its own bar is left alone. When a pop-up is open in this window,
  // the bar is still drawn, but with no title highlighted.
  if (!scene.bar && owner && win::MenuBarHeight(owner) > 0) {
    scene.bar = &BarLayoutOf(owner);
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
    // Only this path serves the snapshot directly; presenters and dialogs serve it when their
    // frame reaches PaintMenuOverlay.
    const bool wanted = snapshot.window == host && !snapshot.taken;
    PaintMenusAlone(host, SceneFor(host), wanted ? &snapshot.pixels : nullptr);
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
  const MenuScene scene = SceneFor(window);
  const bool wanted = snapshot.window == window && !snapshot.taken;
  // Even an empty scene goes to the painter while a snapshot is wanted, since the painter is what
  // fills the pixels.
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
  // Where windows overlap, the one with the keyboard focus wins; otherwise the first match in list
  // order is taken, program windows before dialogs.
  for (SDL_Window* candidate : candidates) {
    if (Contains(candidate, point) && SDL_GetKeyboardFocus() == candidate) return candidate;
  }
  for (SDL_Window* candidate : candidates) {
    if (Contains(candidate, point)) return candidate;
  }
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (std::find(candidates.begin(), candidates.end(), focused) != candidates.end()) return focused;
  // Dialogs were appended after the program windows, so with dialogs open this is the one
  // registered last.
  return candidates.empty() ? nullptr : candidates.back();
}

bool SnapshotHost(SDL_Window* host, std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!host || !rgba || !width || !height) return false;
  snapshot = {host, {}, false};
  RedrawHost(host);
  const bool taken = snapshot.taken;
  *rgba = std::move(snapshot.pixels);
  // Clearing the request keeps later frames from copying their pixels too.
  snapshot = {};
  SDL_GL_GetDrawableSize(host, width, height);
  // The size check rejects a picture that does not match the drawable: 640 by 480 needs exactly
  // 1,228,800 bytes.
  return taken && rgba->size() == static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4;
}

}  // namespace platform::imgui
