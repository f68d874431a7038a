#pragma once
// How the poll turns pad readings into the pad state: a controller's record scaled to the axis
// range, the controller's thumbstick combined with its D-pad, and the POV as a stick position.
#include <cstdint>

#include "device/input/input_snapshot.h"

// One axis of a stick combined with a second source (D-pad or POV) over min..max: a value
// counts beyond a third of the range; both counting give their mean, one alone gives itself.
int32_t CombineStickAxis(int32_t stick, int32_t other, int32_t min, int32_t max);

// The controller record's flags and its thumbstick combined with the D-pad.
XInputRecord::Reading ReadController(const platform::input::ControllerPad& pad);

// Fills a reset pad state from a controller over min..max: axes up-negative, the triggers as
// one axis (left positive), the D-pad as POV 0, ten buttons.
void FillPadStateFromController(const platform::input::ControllerPad& pad, int32_t min,
                                int32_t max, InputPadState* state);

// POV 0 as a position over min..max and the stick that combines it with the X and Y axes.
void DerivePadStick(InputPadState* state, bool has_povs, int32_t min, int32_t max);
