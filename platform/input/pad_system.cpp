/*
 * Counts opens under open_lock, so that the first one starts SDL's controller support and the last
 * close stops it.
 */
#include "platform/input/pad_system.h"

#include <SDL.h>

#include <mutex>

#include "platform/input/game_controllers.h"
#include "platform/input/pad_button_taps.h"
#include "platform/input/pad_results.h"

namespace platform::input {
namespace {

std::mutex open_lock;
int open_count = 0;

}  // namespace

int32_t OpenPadSystem() {
  std::lock_guard guard(open_lock);
  if (open_count == 0) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Returning before the count is raised leaves it at 0, so a later open tries again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return kPadErrorNotInitialized;
    // Nobody takes joystick events from SDL's queue; left on they would fill it.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    // Must follow the two calls above, which also turn off the button events that this turns on.
    StartPadButtonTaps();
  }
  ++open_count;
  return kPadOk;
}

void ClosePadSystem() {
  std::lock_guard guard(open_lock);
  if (open_count == 0) return;
  if (--open_count == 0) {
    StopPadButtonTaps();
    CloseAllControllers();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

bool PadSystemOpen() {
  std::lock_guard guard(open_lock);
  return open_count > 0;
}

}  // namespace platform::input
