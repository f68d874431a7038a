#pragma once
// Input as the user gives it: SDL events pushed onto SDL's queue, and virtual pads that SDL maps
// as game controllers (buttons and axes in SDL's controller order).
#include "platform/win/sdl_headers.h"

#include <cstdint>

namespace test_support {

void PushKey(SDL_Scancode scancode, bool down);
void PushButton(uint8_t button, bool down);
void PushMotion(int dx, int dy);
void PushWheel(float y, float x = 0.0f, bool flipped = false);

// The joystick device index of a new virtual controller.
int AttachController(const char* name = "test controller");
// A new virtual controller, opened.
SDL_Joystick* OpenController(const char* name = "test controller");
// Closes a controller of OpenController and detaches its virtual device.
void CloseController(SDL_Joystick* pad);

}  // namespace test_support
