#include "platform/imgui/menu_input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/imgui/dialog_renderer.h"
#include "platform/imgui/event_capture.h"
#include "platform/win/end_session.h"
#include "platform/win/key_map.h"

namespace platform::imgui {
namespace {

// How long the program may be without the keyboard focus before an open menu closes: focus
// passes through nobody for a moment when it moves between two of our windows.
constexpr Uint32 kFocusGraceMs = 150;

MenuEvent CancelEvent() {
  MenuEvent event;
  event.kind = MenuEvent::Kind::Cancel;
  return event;
}

int ButtonOf(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

win::POINT ScreenPoint(uint32_t window_id, int x, int y) {
  int left = 0;
  int top = 0;
  if (SDL_Window* window = SDL_GetWindowFromID(window_id)) SDL_GetWindowPosition(window, &left, &top);
  return {left + x, top + y};
}

bool KeyEvent(const SDL_Event& event, MenuEvent* out) {
  const win::KeyMapping* key = win::FindKeyMapping(event.key.keysym.scancode);
  if (!key) return false;
  out->kind = MenuEvent::Kind::Key;
  out->key = key->virtual_key;
  return true;
}

// SDL's queue: the menu windows' events come from the dialog windows' capture; while a menu
// is open it also takes the keys and clicks meant for the program's other windows.
class SdlMenuInput : public MenuInput {
 public:
  std::vector<MenuEvent> Take(const MenuScreen& screen) override {
    std::vector<MenuEvent> out;
    // A modal dialog owns the user; the windows behind it, menu bars included, take nothing.
    if (!screen.tracking && IsModalDialogRunning()) return out;
    for (const SDL_Event& event : TakeCapturedEvents()) {
      const uint32_t id = EventWindowId(event);
      const bool ours = std::find(screen.window_ids.begin(), screen.window_ids.end(), id) != screen.window_ids.end();
      if (ours) {
        Translate(event, screen.tracking, &out);
      } else if (screen.tracking && event.type == SDL_MOUSEBUTTONDOWN) {
        out.push_back(CancelEvent());
      } else if (screen.tracking && event.type == SDL_KEYDOWN) {
        MenuEvent key;
        if (KeyEvent(event, &key)) out.push_back(key);
      } else {
        held_.push_back(event);
      }
    }
    if (screen.tracking) {
      TakeOtherWindowsInput(&out);
      WatchFocus(&out);
    } else {
      GiveBack();
    }
    return out;
  }

  void TrackingEnded() override {
    GiveBack();
    focus_seen_ = false;
    focus_lost_since_ = 0;
  }

 private:
  void Translate(const SDL_Event& event, bool tracking, std::vector<MenuEvent>* out) {
    MenuEvent menu_event;
    switch (event.type) {
      case SDL_MOUSEMOTION:
        menu_event.kind = MenuEvent::Kind::MouseMove;
        menu_event.at = ScreenPoint(event.motion.windowID, event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        menu_event.kind = event.type == SDL_MOUSEBUTTONDOWN ? MenuEvent::Kind::MouseDown : MenuEvent::Kind::MouseUp;
        menu_event.at = ScreenPoint(event.button.windowID, event.button.x, event.button.y);
        menu_event.button = ButtonOf(event.button.button);
        if (menu_event.button == 0) return;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event != SDL_WINDOWEVENT_LEAVE) return;
        menu_event.kind = MenuEvent::Kind::MouseLeave;
        break;
      case SDL_KEYDOWN:
        if (!tracking || !KeyEvent(event, &menu_event)) return;
        break;
      default:
        return;
    }
    out->push_back(menu_event);
  }

  static void TakeOtherWindowsInput(std::vector<MenuEvent>* out) {
    SDL_Event events[64];
    int taken;
    while ((taken = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN)) > 0) {
      for (int i = 0; i < taken; ++i) {
        MenuEvent key;
        if (KeyEvent(events[i], &key)) out->push_back(key);
      }
    }
    // A click on another of the program's windows closes the menu and goes no further.
    if (SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN) > 0) {
      out->push_back(CancelEvent());
    }
    if (SDL_HasEvent(SDL_QUIT) || win::EndSessionRequested()) out->push_back(CancelEvent());
  }

  // Once the program has had the keyboard focus during the menu, losing it closes the menu.
  void WatchFocus(std::vector<MenuEvent>* out) {
    if (SDL_GetKeyboardFocus()) {
      focus_seen_ = true;
      focus_lost_since_ = 0;
      return;
    }
    if (!focus_seen_) return;
    const Uint32 now = SDL_GetTicks();
    if (focus_lost_since_ == 0) {
      focus_lost_since_ = now;
    } else if (now - focus_lost_since_ >= kFocusGraceMs) {
      out->push_back(CancelEvent());
    }
  }

  void GiveBack() {
    std::vector<SDL_Event> held = std::move(held_);
    held_.clear();
    for (SDL_Event& event : held) SDL_PushEvent(&event);
  }

  std::vector<SDL_Event> held_;  // captured events of other windows, given back later
  bool focus_seen_ = false;
  Uint32 focus_lost_since_ = 0;
};

std::unique_ptr<MenuInput>& Installed() {
  static std::unique_ptr<MenuInput> input;
  return input;
}

}  // namespace

void SetMenuInput(std::unique_ptr<MenuInput> input) { Installed() = std::move(input); }

MenuInput& CurrentMenuInput() {
  std::unique_ptr<MenuInput>& input = Installed();
  if (!input) input = std::make_unique<SdlMenuInput>();
  return *input;
}

}  // namespace platform::imgui
