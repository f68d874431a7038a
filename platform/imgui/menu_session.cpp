#include "platform/imgui/menu_session.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/imgui/menu_input.h"
#include "platform/imgui/menu_painter.h"
#include "platform/win/queue_internal.h"
#include "platform/win/window_object.h"

namespace platform::imgui {
namespace {

// A pass every 10 ms when the user does nothing; a window is drawn again when what it shows
// changed, and now and then anyway (an uncovered window needs its picture back).
constexpr Uint32 kIdleDelayMs = 10;
constexpr Uint32 kRedrawMs = 250;

bool session_running = false;

class SessionFlag {
 public:
  SessionFlag() { session_running = true; }
  ~SessionFlag() { session_running = false; }
  SessionFlag(const SessionFlag&) = delete;
  SessionFlag& operator=(const SessionFlag&) = delete;
};

// What a panel shows, to tell when it must be drawn again.
std::string Signature(const MenuPanelLayout& layout, int highlighted) {
  std::string signature = std::to_string(highlighted);
  for (const MenuItemBox& item : layout.items) {
    signature += '|';
    signature += std::to_string(item.rect.top) + ',' + std::to_string(item.rect.right);
    signature += item.checked ? 'c' : '-';
    signature += item.greyed ? 'g' : '-';
    signature += item.text.label;
    signature += '\t';
    signature += item.text.shortcut;
  }
  return signature;
}

struct PanelWindow {
  win::HMENU menu = nullptr;
  std::unique_ptr<MenuSurface> surface;  // null: shown nowhere (no window could be had)
  std::string drawn;
  Uint32 drawn_at = 0;
};

void SyncPanels(const std::vector<MenuTracker::Level>& levels, std::vector<PanelWindow>* panels) {
  if (panels->size() > levels.size()) panels->resize(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    const MenuTracker::Level& level = levels[i];
    if (i < panels->size() && (*panels)[i].menu != level.menu) panels->resize(i);
    if (i == panels->size()) {
      PanelWindow panel;
      panel.menu = level.menu;
      panel.surface = MenuSurface::Open(MenuSurface::Kind::Panel, level.layout.rect, nullptr);
      panels->push_back(std::move(panel));
    }
    PanelWindow& panel = (*panels)[i];
    if (!panel.surface) continue;
    panel.surface->MoveTo(level.layout.rect);
    const std::string signature = Signature(level.layout, level.highlighted);
    const Uint32 now = SDL_GetTicks();
    if (signature != panel.drawn || now - panel.drawn_at >= kRedrawMs) {
      panel.surface->DrawPanel(level.layout, level.highlighted);
      panel.drawn = signature;
      panel.drawn_at = now;
    }
  }
}

}  // namespace

bool IsMenuSessionRunning() { return session_running; }

win::RECT ScreenAround(win::POINT point) {
  const int displays = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
  int chosen = displays > 0 ? 0 : -1;
  for (int i = 0; i < displays; ++i) {
    SDL_Rect whole;
    if (SDL_GetDisplayBounds(i, &whole) == 0 && point.x >= whole.x && point.x < whole.x + whole.w &&
        point.y >= whole.y && point.y < whole.y + whole.h) {
      chosen = i;
      break;
    }
  }
  SDL_Rect bounds{0, 0, 0, 0};
  if (chosen >= 0 && SDL_GetDisplayUsableBounds(chosen, &bounds) != 0) SDL_GetDisplayBounds(chosen, &bounds);
  // Without a display to ask, the menu may go anywhere.
  if (bounds.w <= 0 || bounds.h <= 0) return {-32768, -32768, 32767, 32767};
  return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

win::UINT RunMenuSession(MenuTracker& tracker, MenuSessionBar* bar) {
  if (session_running) return 0;
  SessionFlag running;
  MenuInput& input = CurrentMenuInput();
  std::vector<PanelWindow> panels;
  std::string bar_drawn;
  while (!tracker.finished()) {
    if (bar) bar->Relayout();
    tracker.Refresh();
    if (tracker.finished()) break;
    SyncPanels(tracker.levels(), &panels);
    if (bar) {
      const std::string signature = std::to_string(tracker.bar_title()) + Signature(bar->layout(), -1);
      if (signature != bar_drawn) {
        bar->Draw(tracker.bar_title(), !tracker.levels().empty());
        bar_drawn = signature;
      }
    }

    MenuScreen screen;
    screen.tracking = true;
    if (bar) {
      screen.bars.push_back(&bar->layout());
      if (bar->window_id() != 0) screen.window_ids.push_back(bar->window_id());
    }
    for (size_t i = 0; i < tracker.levels().size(); ++i) {
      screen.panels.push_back(&tracker.levels()[i].layout);
      screen.highlighted.push_back(tracker.levels()[i].highlighted);
      if (i < panels.size() && panels[i].surface) screen.window_ids.push_back(panels[i].surface->window_id());
    }
    const std::vector<MenuEvent> events = input.Take(screen);
    for (const MenuEvent& event : events) {
      tracker.Handle(event);
      if (tracker.finished()) break;
    }
    // Threads waiting on a message sent to our windows must not wait for the menu to close.
    win::detail::RunPendingSends();
    if (events.empty() && !tracker.finished()) SDL_Delay(kIdleDelayMs);
  }
  panels.clear();
  input.TrackingEnded();
  return tracker.chosen();
}

}  // namespace platform::imgui
