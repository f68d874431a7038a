#pragma once
// The scenario player's input words that the choices, the links and the message box share with
// the player's frame: the hold on the script, the wheel sum and the link cancel latch.
#include <cstdint>

// Pending link or animation events; the script does not run while it is non-zero.
extern int32_t HoldCount;
// Wheel deltas summed since the last reset.
extern int32_t WheelAccumulator;
// Set when a link choice starts; Escape and Space do not cancel until the player clears it.
extern uint8_t LinkInputBlocked;

// The input's half notch minus one (59 for the usual 120-unit notch).
int32_t WheelRestValue();
// The wheel sum back to its rest value and the key tables reloaded, so that keys held now are
// not taken as new presses.
void ResetWheelAndKeys();
