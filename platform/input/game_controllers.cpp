/*
 * Keeps a fixed table of open SDL controllers, one slot per user, and translates a controller's
 * state into an XInput-style record. No event handler maintains the table: each valid query goes
 * through ControllerOf, which first updates SDL and syncs the slots with the attached devices. A
 * slot stays with its controller until that is detached or CloseAllControllers runs, so user
 * numbers do not shift when another pad leaves.
 */
#include "platform/input/game_controllers.h"

#include <SDL.h>

#include <array>

#include "platform/input/pad_button_taps.h"
#include "platform/input/pad_results.h"
#include "platform/input/pad_system.h"

namespace platform::input {
namespace {

std::array<SDL_GameController*, kMaxControllerUsers> users{};

// Compares instance ids, as a device index can come to mean another controller when one is
// unplugged.
bool HasUser(SDL_JoystickID id) {
  for (SDL_GameController* controller : users) {
    if (controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id)
      return true;
  }
  return false;
}

// Reads the devices, frees the users of detached controllers and gives newly attached ones the
// lowest free users, in SDL's device order.
void RefreshUsers() {
  SDL_GameControllerUpdate();
  // Detached slots are freed before the search for new devices, so a pad attached in the same pass
  // can take one.
  for (SDL_GameController*& controller : users) {
    if (controller && !SDL_GameControllerGetAttached(controller)) {
      SDL_GameControllerClose(controller);
      controller = nullptr;
    }
  }
  bool opened = false;
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (!SDL_IsGameController(index) || HasUser(SDL_JoystickGetDeviceInstanceID(index))) continue;
    for (SDL_GameController*& controller : users) {
      if (controller) continue;
      // If opening fails the slot stays null and is offered to the next device; this one is tried
      // again on the next refresh.
      controller = SDL_GameControllerOpen(index);
      opened = opened || controller != nullptr;
      break;
    }
  }
  // A controller just opened reads its triggers only after one more update.
  if (opened) SDL_GameControllerUpdate();
}

// The caller must have checked `user` against the table size. Null means either a closed pad
// service or an empty slot.
SDL_GameController* ControllerOf(uint32_t user) {
  if (!PadSystemOpen()) return nullptr;
  RefreshUsers();
  return users[user];
}

int16_t UpPositive(int16_t sdl_value) {
  // SDL counts downward as positive; -(-32768) does not fit and becomes the largest value.
  return sdl_value == -32768 ? int16_t{32767} : static_cast<int16_t>(-sdl_value);
}

uint8_t TriggerByte(int16_t sdl_value) {
  if (sdl_value <= 0) return 0;
  // Widened to 32 bits because the product reaches 8355585. Full travel 32767 gives 255 and 16384
  // gives 127; values up to 128 still round down to 0.
  return static_cast<uint8_t>(static_cast<int32_t>(sdl_value) * 255 / 32767);
}

}  // namespace

uint32_t GetControllerState(uint32_t user, ControllerPad* pad) {
  if (user >= kMaxControllerUsers || !pad) return kErrorBadArguments;
  SDL_GameController* controller = ControllerOf(user);
  if (!controller) return kErrorDeviceNotConnected;

  static constexpr struct {
    SDL_GameControllerButton button;
    uint16_t bit;
  } kButtons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
      {SDL_CONTROLLER_BUTTON_START, kPadStart},
      {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
      {SDL_CONTROLLER_BUTTON_A, kPadA},
      {SDL_CONTROLLER_BUTTON_B, kPadB},
      {SDL_CONTROLLER_BUTTON_X, kPadX},
      {SDL_CONTROLLER_BUTTON_Y, kPadY},
  };
  ControllerPad read;
  const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  for (const auto& entry : kButtons) {
    // Taken for each button before the test below, so that a held button does not skip the call. A
    // tap counts as pressed even if the button is up again by now.
    const bool tapped = TakeControllerButtonTap(instance, entry.button);
    if (SDL_GameControllerGetButton(controller, entry.button) || tapped) read.buttons |= entry.bit;
  }
  // Filled in a local record, so the caller's pad is untouched on the error returns above.
  read.left_trigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  read.right_trigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  read.thumb_lx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  read.thumb_ly = UpPositive(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
  read.thumb_rx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
  read.thumb_ry = UpPositive(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
  *pad = read;
  return kErrorSuccess;
}

uint32_t GetControllerCapabilities(uint32_t user) {
  if (user >= kMaxControllerUsers) return kErrorBadArguments;
  // Runs the same refresh as a state read, so this call too can open a new controller or free a
  // user.
  return ControllerOf(user) ? kErrorSuccess : kErrorDeviceNotConnected;
}

void CloseAllControllers() {
  for (SDL_GameController*& controller : users) {
    if (controller) SDL_GameControllerClose(controller);
    // Cleared so that a later refresh neither touches a closed handle nor counts the slot as
    // taken.
    controller = nullptr;
  }
}

}  // namespace platform::input
