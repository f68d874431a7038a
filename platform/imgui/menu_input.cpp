#include "platform/imgui/menu_input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/imgui/event_capture.h"
#include "platform/win/end_session.h"
#include "platform/win/key_map.h"
#include "platform/win/key_state.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window_object.h"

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
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

bool KeyEvent(const SDL_Event& event, MenuEvent* out) {
  const win::KeyMapping* key = win::FindKeyMapping(event.key.keysym.scancode);
  if (!key) return false;
  out->kind = MenuEvent::Kind::Key;
  out->key = key->virtual_key;
  return true;
}

// Releases the menu takes are not the program's, but the keys and buttons are up again.
void NoteRelease(const SDL_Event& event) {
  if (event.type == SDL_KEYUP) {
    if (const win::KeyMapping* key = win::FindKeyMapping(event.key.keysym.scancode)) {
      win::SetAsyncKeyDown(key->specific_key, false);
      win::SetMessageKeyDown(key->specific_key, false);
    }
  } else if (event.type == SDL_MOUSEBUTTONUP) {
    const win::UINT button = event.button.button == SDL_BUTTON_LEFT     ? win::VK_LBUTTON
                             : event.button.button == SDL_BUTTON_RIGHT  ? win::VK_RBUTTON
                             : event.button.button == SDL_BUTTON_MIDDLE ? win::VK_MBUTTON
                                                                        : 0;
    if (button != 0) {
      win::SetAsyncKeyDown(button, false);
      win::SetMessageKeyDown(button, false);
    }
  }
}

// SDL's queue: while a menu is open it takes every key and click, the window the menu is drawn
// in gives the pointer's moves, and a click on any other window closes the menu.
class SdlMenuInput : public MenuInput {
 public:
  std::vector<MenuEvent> Take(const MenuScreen& screen) override {
    std::vector<MenuEvent> out;
    if (!screen.tracking) return out;
    // Dialog windows' events are captured before the queue: a menu over a dialog reads them there.
    for (const SDL_Event& event : TakeCapturedEvents()) {
      if (!Use(event, screen.host_id, &out)) held_.push_back(event);
    }
    SDL_Event events[64];
    int taken;
    while ((taken = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0) {
      for (int i = 0; i < taken; ++i) {
        Use(events[i], screen.host_id, &out);
        NoteRelease(events[i]);
      }
    }
    while ((taken = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0) {
      for (int i = 0; i < taken; ++i) {
        if (!Use(events[i], screen.host_id, &out)) held_.push_back(events[i]);
      }
    }
    if (SDL_HasEvent(SDL_QUIT) || win::EndSessionRequested()) out.push_back(CancelEvent());
    WatchFocus(&out);
    return out;
  }

  void TrackingEnded() override {
    GiveBack();
    focus_seen_ = false;
    focus_lost_since_ = 0;
  }

 private:
  // True when the event was the menu's.
  static bool Use(const SDL_Event& event, uint32_t host, std::vector<MenuEvent>* out) {
    const bool ours = host != 0 && EventWindowId(event) == host;
    MenuEvent menu_event;
    switch (event.type) {
      case SDL_MOUSEMOTION:
        if (!ours) return true;
        // The window the menu is in still knows where the pointer is when the menu has closed.
        if (HWND window = win::WindowFromSdl(SDL_GetWindowFromID(host))) {
          win::NoteWindowPointer(window, event.motion.x, event.motion.y);
        }
        menu_event.kind = MenuEvent::Kind::MouseMove;
        menu_event.at = {event.motion.x, event.motion.y};
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (!ours) {
          // A click on another window closes the menu and goes no further.
          if (event.type == SDL_MOUSEBUTTONDOWN) out->push_back(CancelEvent());
          return true;
        }
        menu_event.kind = event.type == SDL_MOUSEBUTTONDOWN ? MenuEvent::Kind::MouseDown : MenuEvent::Kind::MouseUp;
        menu_event.at = {event.button.x, event.button.y};
        menu_event.button = ButtonOf(event.button.button);
        if (menu_event.button == 0) return true;
        break;
      case SDL_KEYDOWN:
        if (!KeyEvent(event, &menu_event)) return true;
        break;
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_TEXTEDITING:
      case SDL_MOUSEWHEEL:
        return true;
      case SDL_WINDOWEVENT:
        if (!ours || event.window.event != SDL_WINDOWEVENT_LEAVE) return false;
        menu_event.kind = MenuEvent::Kind::MouseLeave;
        break;
      default:
        return false;
    }
    out->push_back(menu_event);
    return true;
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

  std::vector<SDL_Event> held_;  // window events of the program, given back afterwards
  bool focus_seen_ = false;
  Uint32 focus_lost_since_ = 0;
};

std::unique_ptr<MenuInput>& Installed() {
  static std::unique_ptr<MenuInput> input;
  return input;
}

}  // namespace

std::unique_ptr<MenuInput> MakeSdlMenuInput() { return std::make_unique<SdlMenuInput>(); }

void SetMenuInput(std::unique_ptr<MenuInput> input) { Installed() = std::move(input); }

MenuInput& CurrentMenuInput() {
  std::unique_ptr<MenuInput>& input = Installed();
  if (!input) input = std::make_unique<SdlMenuInput>();
  return *input;
}

}  // namespace platform::imgui
