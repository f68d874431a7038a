#pragma once
// The game-pad choice of the settings: whether pads are used, whether one is chosen, and which.
#include "device/input/input_startup.h"

struct PadSettingsPair {
  bool enabled = true;  // "PadEnable", on when absent
  int choose = 0;       // "PadState", 0 when absent
};

PadSettingsPair ReadPadSettings();
// Kind 0 when "PadState" is not positive, 1 when it is but nothing usable is stored, 2 for a
// stored 4-byte port, 3 for a stored 16-byte joystick identity.
InputPadSettings ReadPadIdentity();

// Keyboard repeat and mouse button values; Linux has no system-wide ones for the game to read,
// so they are settings of their own.
InputSystemValues ReadInputSystemValues();
