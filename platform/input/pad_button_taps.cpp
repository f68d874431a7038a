/*
 * Records button presses from an SDL event watch as pairs of instance id and button, and gives
 * each one up when asked. The watch may run on another thread than the reader, so taps_lock guards
 * both sets. Joystick and controller presses are kept apart because their buttons are numbered
 * differently.
 */
#include "platform/input/pad_button_taps.h"

#include <SDL.h>

#include <mutex>
#include <set>
#include <utility>

namespace platform::input {
namespace {

std::mutex taps_lock;
std::set<std::pair<int32_t, int>> joystick_taps;
std::set<std::pair<int32_t, int>> controller_taps;

// Called by SDL as it makes each event, on the thread that makes it.
int NoteButtonDown(void*, SDL_Event* event) {
  if (event->type == SDL_JOYBUTTONDOWN) {
    std::lock_guard guard(taps_lock);
    joystick_taps.insert({event->jbutton.which, event->jbutton.button});
  } else if (event->type == SDL_CONTROLLERBUTTONDOWN) {
    std::lock_guard guard(taps_lock);
    controller_taps.insert({event->cbutton.which, event->cbutton.button});
  }
  return 1;
}

bool Take(std::set<std::pair<int32_t, int>>& taps, int32_t instance_id, int button) {
  // Nobody else reads these events: once noted they only fill SDL's queue.
  SDL_FlushEvent(SDL_JOYBUTTONDOWN);
  SDL_FlushEvent(SDL_CONTROLLERBUTTONDOWN);
  std::lock_guard guard(taps_lock);
  // Erasing both tests for the press and uses it up. A set holds a pair once, so two presses
  // before a take count as one.
  return taps.erase({instance_id, button}) > 0;
}

}  // namespace

void StartPadButtonTaps() {
  SDL_EventState(SDL_JOYBUTTONDOWN, SDL_ENABLE);
  SDL_EventState(SDL_CONTROLLERBUTTONDOWN, SDL_ENABLE);
  SDL_AddEventWatch(NoteButtonDown, nullptr);
}

void StopPadButtonTaps() {
  SDL_DelEventWatch(NoteButtonDown, nullptr);
  SDL_EventState(SDL_JOYBUTTONDOWN, SDL_IGNORE);
  SDL_EventState(SDL_CONTROLLERBUTTONDOWN, SDL_IGNORE);
  // Cleared after the watch is gone, so no late press carries over to the next start.
  std::lock_guard guard(taps_lock);
  joystick_taps.clear();
  controller_taps.clear();
}

bool TakeJoystickButtonTap(int32_t instance_id, uint32_t button) {
  return Take(joystick_taps, instance_id, static_cast<int>(button));
}

bool TakeControllerButtonTap(int32_t instance_id, int button) { return Take(controller_taps, instance_id, button); }

}  // namespace platform::input
