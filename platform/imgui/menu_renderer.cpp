#include "platform/imgui/menu_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/imgui/event_capture.h"
#include "platform/imgui/menu_input.h"
#include "platform/imgui/menu_painter.h"
#include "platform/imgui/menu_session.h"
#include "platform/imgui/menu_tracker.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/pump_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::imgui {
namespace {

constexpr Uint32 kRedrawMs = 250;

bool WantsBar(HWND window) {
  if (!win::IsWindow(window) || !window->sdl || window->destroying || !window->visible || window->minimised) {
    return false;
  }
  if (!win::IsMenu(window->menu)) return false;
  return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) == 0;
}

// The bar stands on top of the client area, as wide as it.
win::RECT StripRect(HWND window) {
  win::RECT client;
  win::GetWindowRect(window, &client);
  const int height = MenuPaintMetrics().bar_height;
  return {client.left, client.top - height, client.right, client.top};
}

std::string BarSignature(const MenuPanelLayout& layout, int hot) {
  std::string signature = std::to_string(hot) + '/' + std::to_string(layout.rect.right - layout.rect.left);
  for (const MenuItemBox& item : layout.items) {
    signature += '|';
    signature += item.greyed ? 'g' : '-';
    signature += item.text.label;
  }
  return signature;
}

class Strip : public MenuSessionBar {
 public:
  explicit Strip(HWND window) : window_(window) {
    Relayout();
    surface_ = MenuSurface::Open(MenuSurface::Kind::Bar, layout_.rect, window->sdl);
  }

  HWND window() const { return window_; }
  MenuSurface* surface() const { return surface_.get(); }
  int hot = -1;

  void Relayout() override {
    if (!WantsBar(window_)) {
      layout_.items.clear();
      return;
    }
    layout_ = LayoutMenuBar(window_->menu, StripRect(window_), MenuMeasure(), MenuPaintMetrics());
    if (surface_) surface_->MoveTo(layout_.rect);
  }
  const MenuPanelLayout& layout() const override { return layout_; }
  void Draw(int title, bool open) override {
    if (!surface_) return;
    surface_->DrawBar(layout_, title, open);
    drawn_.clear();  // the idle bar draws itself again afterwards
  }
  uint32_t window_id() const override { return surface_ ? surface_->window_id() : 0; }

  // Draws the idle bar when what it shows changed (or now and then).
  void Refresh() {
    if (!surface_) return;
    const std::string signature = BarSignature(layout_, hot);
    const Uint32 now = SDL_GetTicks();
    if (signature == drawn_ && now - drawn_at_ < kRedrawMs) return;
    surface_->DrawBar(layout_, hot, false);
    drawn_ = signature;
    drawn_at_ = now;
  }

 private:
  HWND window_;
  MenuPanelLayout layout_;
  std::unique_ptr<MenuSurface> surface_;
  std::string drawn_;
  Uint32 drawn_at_ = 0;
};

std::vector<std::unique_ptr<Strip>>& Strips() {
  // Strips left at exit close their windows then: the event capture they let go of must be
  // made first, so that it is destroyed after them.
  static std::vector<std::unique_ptr<Strip>> strips = [] {
    ReleaseWindowEvents(0);
    return std::vector<std::unique_ptr<Strip>>();
  }();
  return strips;
}

void SyncStrips() {
  auto& strips = Strips();
  std::erase_if(strips, [](const std::unique_ptr<Strip>& strip) { return !WantsBar(strip->window()); });
  win::ForEachWindow(
      [](HWND window, void*) {
        if (!WantsBar(window)) return;
        auto& list = Strips();
        const bool shown = std::any_of(list.begin(), list.end(),
                                       [window](const std::unique_ptr<Strip>& strip) { return strip->window() == window; });
        if (!shown) list.push_back(std::make_unique<Strip>(window));
      },
      nullptr);
  for (const auto& strip : strips) strip->Relayout();
}

Strip* StripOf(HWND window) {
  for (const auto& strip : Strips()) {
    if (strip->window() == window) return strip.get();
  }
  return nullptr;
}

// A click on the bar may have taken the keyboard focus from its window: the keys are the game's.
void ReturnFocus(const Strip& strip) {
  if (strip.surface() && win::IsWindow(strip.window()) &&
      SDL_GetKeyboardFocus() == SDL_GetWindowFromID(strip.window_id())) {
    SDL_SetWindowInputFocus(strip.window()->sdl);
  }
}

// The owner hears what a window hears when the user opens its menu bar; the command chosen is
// posted to it once the menu has closed.
void OpenBarMenu(Strip& strip, int title) {
  HWND owner = strip.window();
  win::SendMessage(owner, win::WM_ENTERMENULOOP, 0, 0);
  if (WantsBar(owner)) win::SendMessage(owner, win::WM_INITMENU, reinterpret_cast<win::WPARAM>(owner->menu), 0);
  strip.Relayout();
  win::UINT chosen = 0;
  if (title < static_cast<int>(strip.layout().items.size())) {
    const win::RECT& anchor = strip.layout().items[static_cast<size_t>(title)].rect;
    MenuTracker tracker(owner, MenuMeasure(), MenuPaintMetrics(), ScreenAround({anchor.left, anchor.bottom}));
    tracker.OpenFromBar(&strip.layout(), title);
    chosen = tracker.finished() ? tracker.chosen() : RunMenuSession(tracker, &strip);
  }
  strip.hot = -1;
  win::SendMessage(owner, win::WM_EXITMENULOOP, 0, 0);
  if (!win::IsWindow(owner)) return;
  if (chosen != 0) win::PostMessage(owner, win::WM_COMMAND, chosen, 0);
  ReturnFocus(strip);
}

Strip* StripAt(win::POINT at) {
  for (const auto& strip : Strips()) {
    if (Contains(strip->layout().rect, at)) return strip.get();
  }
  return nullptr;
}

win::MessagePumpHook& ChainedHook() {
  static win::MessagePumpHook hook = nullptr;
  return hook;
}

bool ServeMenusAndChained() {
  bool busy = ServeMenuBars();
  if (win::MessagePumpHook next = ChainedHook()) busy = next() || busy;
  return busy;
}

}  // namespace

void InstallMenuRenderer() {
  win::SetPopupMenuPresenter(&PresentPopupMenu);
  const win::MessagePumpHook previous = win::SetMessagePumpHook(&ServeMenusAndChained);
  if (previous != &ServeMenusAndChained) ChainedHook() = previous;
}

win::UINT PresentPopupMenu(win::HMENU menu, win::UINT flags, int x, int y, HWND owner) {
  if (IsMenuSessionRunning() || !win::IsMenu(menu)) return 0;
  MenuTracker tracker(owner, MenuMeasure(), MenuPaintMetrics(), ScreenAround({x, y}));
  tracker.OpenPopup(menu, {x, y}, flags);
  return RunMenuSession(tracker, nullptr);
}

bool ServeMenuBars() {
  // An open menu draws its own bar.
  if (IsMenuSessionRunning()) return !Strips().empty();
  SyncStrips();
  if (Strips().empty()) return false;
  MenuScreen screen;
  for (const auto& strip : Strips()) {
    screen.bars.push_back(&strip->layout());
    if (strip->window_id() != 0) screen.window_ids.push_back(strip->window_id());
  }
  for (const MenuEvent& event : CurrentMenuInput().Take(screen)) {
    if (event.kind == MenuEvent::Kind::MouseLeave) {
      for (const auto& strip : Strips()) strip->hot = -1;
      continue;
    }
    if (event.kind != MenuEvent::Kind::MouseMove && event.kind != MenuEvent::Kind::MouseDown) continue;
    Strip* strip = StripAt(event.at);
    for (const auto& each : Strips()) {
      if (each.get() != strip) each->hot = -1;
    }
    if (!strip) continue;
    const int title = ItemAt(strip->layout(), event.at);
    strip->hot = title;
    if (event.kind == MenuEvent::Kind::MouseDown && (event.button != 1 || title < 0)) ReturnFocus(*strip);
    if (event.kind == MenuEvent::Kind::MouseDown && event.button == 1 && title >= 0) {
      OpenBarMenu(*strip, title);
      // The menu may have changed windows and menus: look again on the next pass.
      SyncStrips();
      break;
    }
  }
  for (const auto& strip : Strips()) strip->Refresh();
  return !Strips().empty();
}

void CloseMenuBars() { Strips().clear(); }

uint32_t MenuBarWindowId(HWND window) {
  Strip* strip = StripOf(window);
  return strip && WantsBar(window) ? strip->window_id() : 0;
}

bool SnapshotMenuBar(HWND window, std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!rgba || !width || !height) return false;
  SyncStrips();
  Strip* strip = StripOf(window);
  if (!strip || !strip->surface()) return false;
  // The first frame builds the font texture; the second is the one kept.
  strip->surface()->DrawBar(strip->layout(), strip->hot, false);
  strip->surface()->DrawBar(strip->layout(), strip->hot, false, rgba);
  const win::RECT& rect = strip->layout().rect;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return !rgba->empty();
}

}  // namespace platform::imgui
