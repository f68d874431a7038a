/*
 * Fills a zeroed SDL_Event with the few fields its input needs and pushes it, so it takes effect
 * when the program next reads SDL's queue. Virtual pads are opened by device index but found again
 * by instance id, since indices shift as devices come and go.
 */
#include "tests/support/sdl_events.h"

namespace test_support {

void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

void PushButton(uint8_t button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  SDL_PushEvent(&event);
}

void PushMotion(int dx, int dy) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  SDL_PushEvent(&event);
}

void PushWheel(float y, float x, bool flipped) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.preciseY = y;
  event.wheel.preciseX = x;
  // The whole-step field drops the fraction: 0.5 gives preciseY 0.5 and y 0.
  event.wheel.y = static_cast<Sint32>(y);
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&event);
}

int AttachController(const char* name) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
  // One set bit for each button and axis: 15 buttons give 0x7FFF.
  desc.button_mask = (1u << desc.nbuttons) - 1;
  desc.axis_mask = (1u << desc.naxes) - 1;
  desc.name = name;
  return SDL_JoystickAttachVirtualEx(&desc);
}

SDL_Joystick* OpenController(const char* name) { return SDL_JoystickOpen(AttachController(name)); }

void CloseController(SDL_Joystick* pad) {
  // Read before the close, after which `pad` is no longer valid.
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
  SDL_JoystickClose(pad);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
}

}  // namespace test_support
