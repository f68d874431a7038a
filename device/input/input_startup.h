#pragma once
// Starting the input singleton as the start-up does it: the devices, the pad the settings
// choose, and the input block of the log.
#include <cstdint>

#include "device/input/input_application.h"

// The pad settings as the start-up reads them ("PadEnable", and "PadIdentity" with "PadState").
struct InputPadSettings {
  bool enabled = true;
  // 0 automatic; 1 chosen but nothing usable stored (automatic); 2 a controller user; 3 a
  // joystick by GUID.
  int identity_kind = 0;
  int32_t user_index = 0;            // kind 2
  platform::input::JoystickGuid guid;  // kind 3
};

// Writes "\r\n[Input]", creates the singleton for `window`, sets up mouse, keyboard and the pad,
// writes the device lines and the pad block, then an empty line.
void StartInput(HWND window, const InputSystemValues& values, const InputPadSettings& pad);

// The pad the settings choose; nothing (S_FALSE) when pads are off.
HRESULT SetPadFromSettings(const InputPadSettings& pad);

// "Mouse: ...", "Keyboard: ..." and the pad block.
void LogInputDevices();
