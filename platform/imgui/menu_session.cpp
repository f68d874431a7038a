/*
 * Runs the modal loop of an open menu and holds the state from which its picture is built.
 * RunMenuSession records the tracker, host and bar; each pass refreshes them, redraws the host if
 * the scene's signature changed, and feeds input to the tracker until it finishes.
 * MenuSessionScene reads the same state, so it describes the menu while the loop runs and is empty
 * otherwise.
 */
#include "platform/imgui/menu_session.h"

#include <string>
#include <vector>

#include "platform/imgui/menu_hosts.h"
#include "platform/imgui/menu_input.h"
#include "platform/win/queue_internal.h"

namespace platform::imgui {
namespace {

// A pass every 10 ms when the user does nothing.
constexpr Uint32 kIdleDelayMs = 10;

// Borrowed pointers, valid for one RunMenuSession call. A null tracker means no session; `bar` is
// null for a pop-up.
struct Session {
  MenuTracker* tracker = nullptr;
  SDL_Window* host = nullptr;
  MenuSessionBar* bar = nullptr;
};
Session session;

class SessionScope {
 public:
  SessionScope(MenuTracker* tracker, SDL_Window* host, MenuSessionBar* bar) { session = {tracker, host, bar}; }
  // Clears the state on every way out, an exception included. Doing it again after the loop's own
  // reset changes nothing.
  ~SessionScope() { session = {}; }
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;
};

// What the menu shows, to tell when its window must be shown again.
std::string Signature(const MenuPanelLayout& layout, int highlighted) {
  // Highlight 1 and a checked "Open" item at left 10, top 20, right 90 with Ctrl+O give
  // "1|10,20,90c-Open", a tab and "Ctrl+O". Only what goes into this string can bring a redraw.
  std::string signature = std::to_string(highlighted);
  for (const MenuItemBox& item : layout.items) {
    signature += '|';
    signature +=
        std::to_string(item.rect.left) + ',' + std::to_string(item.rect.top) + ',' + std::to_string(item.rect.right);
    signature += item.checked ? 'c' : '-';
    signature += item.greyed ? 'g' : '-';
    signature += item.text.label;
    signature += '\t';
    signature += item.text.shortcut;
  }
  return signature;
}

std::string SceneSignature(const MenuScene& scene) {
  std::string signature;
  if (scene.bar) signature = Signature(*scene.bar, scene.bar_highlighted) + (scene.bar_open ? "o" : "-");
  for (size_t i = 0; i < scene.panels.size(); ++i) {
    signature += '#';
    signature += Signature(*scene.panels[i], i < scene.highlighted.size() ? scene.highlighted[i] : -1);
  }
  return signature;
}

}  // namespace

bool IsMenuSessionRunning() { return session.tracker != nullptr; }
SDL_Window* MenuSessionHost() { return session.host; }

// The scene points into the bar and the tracker's levels rather than copying them, so it must be
// built anew after either changes.
MenuScene MenuSessionScene() {
  MenuScene scene;
  if (!session.tracker) return scene;
  if (session.bar) {
    scene.bar = &session.bar->layout();
    scene.bar_highlighted = session.tracker->bar_title();
    scene.bar_open = !session.tracker->levels().empty();
  }
  for (const MenuTracker::Level& level : session.tracker->levels()) {
    scene.panels.push_back(&level.layout);
    scene.highlighted.push_back(level.highlighted);
  }
  return scene;
}

void RedrawMenuHost(SDL_Window* host) { RedrawHost(host); }

win::UINT RunMenuSession(MenuTracker& tracker, SDL_Window* host, MenuSessionBar* bar) {
  // There is one session state, so a nested call is turned away with "no command".
  if (IsMenuSessionRunning()) return 0;
  SessionScope running(&tracker, host, bar);
  MenuInput& input = CurrentMenuInput();
  // Starts empty, so the first scene with a bar or a panel differs from it and is drawn.
  std::string drawn;
  while (!tracker.finished()) {
    // The bar comes first because the tracker reads its layout. Refresh may itself finish the
    // tracker, hence the second check.
    if (bar) bar->Relayout();
    tracker.Refresh();
    if (tracker.finished()) break;
    const MenuScene scene = MenuSessionScene();
    const std::string signature = SceneSignature(scene);
    if (signature != drawn) {
      RedrawHost(host);
      drawn = signature;
    }

    MenuScreen screen;
    screen.tracking = true;
    screen.host_id = host ? SDL_GetWindowID(host) : 0;
    if (scene.bar) screen.bars.push_back(scene.bar);
    screen.panels = scene.panels;
    screen.highlighted = scene.highlighted;
    const std::vector<MenuEvent> events = input.Take(screen);
    for (const MenuEvent& event : events) {
      tracker.Handle(event);
      // Events left in the batch after the menu is done are dropped.
      if (tracker.finished()) break;
    }
    // Threads waiting on a message sent to our windows must not wait for the menu to close.
    win::detail::RunPendingSends();
    // Sleeps only after a pass without input, so a run of events is handled without delay.
    if (events.empty() && !tracker.finished()) SDL_Delay(kIdleDelayMs);
  }
  input.TrackingEnded();
  // The window is shown once more without the menu.
  session = {};
  // With the session already cleared, MenuSessionScene returns an empty scene for this redraw.
  RedrawHost(host);
  return tracker.chosen();
}

}  // namespace platform::imgui
