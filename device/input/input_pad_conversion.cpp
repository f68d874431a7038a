/*
 * Turns pad readings into the axis, POV and stick values that the poll stores, and keeps no state
 * of its own. A controller reading is used twice: ReadController keeps it in thumbstick units with
 * up positive, while FillPadStateFromController scales it into the pad state with up negative.
 * DerivePadStick then works on the filled state of either kind of pad, so it must run last. Both
 * sticks are merged by CombineStickAxis.
 */
#include "device/input/input_pad_conversion.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::input::ControllerPad;

constexpr int32_t kThumbMin = -32768;
constexpr int32_t kThumbMax = 32767;

// The limits are whole thirds and lie outside the counting zone: over -1000..1000, 333 does not
// count and 334 does.
bool Counts(int64_t value, int32_t min, int32_t max) { return value < min / 3 || value > max / 3; }

// Positive values of the controller go to `positive_end`, negative ones to `negative_end`.
int32_t ScaleThumb(int16_t value, int32_t negative_end, int32_t positive_end) {
  // Each sign has its own divisor because the thumbstick reaches -32768 but only 32767, and so
  // both ends are met exactly. With ends of -1000 and 1000, 16384 gives 500.
  if (value < 0) return static_cast<int32_t>(int64_t{negative_end} * value / -32768);
  if (value > 0) return static_cast<int32_t>(int64_t{positive_end} * value / 32767);
  return 0;
}

uint32_t DpadPov(uint16_t buttons) {
  using namespace platform::input;
  // Opposite directions cancel out: up, down and right together read as right, 9000.
  const bool up = (buttons & kPadDpadUp) && !(buttons & kPadDpadDown);
  const bool down = (buttons & kPadDpadDown) && !(buttons & kPadDpadUp);
  const bool left = (buttons & kPadDpadLeft) && !(buttons & kPadDpadRight);
  const bool right = (buttons & kPadDpadRight) && !(buttons & kPadDpadLeft);
  if (up) return right ? 4500 : left ? 31500 : 0;
  if (down) return right ? 13500 : left ? 22500 : 18000;
  if (right) return 9000;
  if (left) return 27000;
  return kPovCentred;
}

}  // namespace

int32_t CombineStickAxis(int32_t stick, int32_t other, int32_t min, int32_t max) {
  const bool stick_counts = Counts(stick, min, max);
  const bool other_counts = Counts(other, min, max);
  // When neither value counts, the second source wins, not the stick. With the POV centred at 0
  // this makes a dead zone: a stick at 200 of 1000 gives 0, one at 600 gives 600, and 600 with a
  // POV at 1000 gives 800.
  int64_t result = other;
  if (stick_counts && other_counts) {
    result = (int64_t{stick} + other) / 2;
  } else if (stick_counts) {
    result = stick;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(result, min, max));
}

XInputRecord::Reading ReadController(const ControllerPad& pad) {
  using namespace platform::input;
  XInputRecord::Reading reading;
  reading.gamepad = pad;
  reading.flags = pad.buttons;
  if (pad.left_trigger > kXInputTriggerThreshold) reading.flags |= kXInputLeftTriggerFlag;
  if (pad.right_trigger > kXInputTriggerThreshold) reading.flags |= kXInputRightTriggerFlag;
  constexpr uint16_t kDpad = kPadDpadUp | kPadDpadDown | kPadDpadLeft | kPadDpadRight;
  // With no D-pad button held the thumbstick passes through unchanged; combining it with 0 would
  // flatten small deflections.
  if ((pad.buttons & kDpad) == 0) {
    reading.stick_x = pad.thumb_lx;
    reading.stick_y = pad.thumb_ly;
    return reading;
  }
  // Opposite directions held together cancel out to -1, which does not count.
  const int32_t dpad_x = ((pad.buttons & kPadDpadLeft) ? kThumbMin : 0) +
                         ((pad.buttons & kPadDpadRight) ? kThumbMax : 0);
  const int32_t dpad_y = ((pad.buttons & kPadDpadUp) ? kThumbMax : 0) +
                         ((pad.buttons & kPadDpadDown) ? kThumbMin : 0);
  reading.stick_x = CombineStickAxis(pad.thumb_lx, dpad_x, kThumbMin, kThumbMax);
  reading.stick_y = CombineStickAxis(pad.thumb_ly, dpad_y, kThumbMin, kThumbMax);
  return reading;
}

void FillPadStateFromController(const ControllerPad& pad, int32_t min, int32_t max,
                                InputPadState* state) {
  using namespace platform::input;
  JoystickState& js = state->joystick;
  // Negative readings go to the first limit given and positive ones to the second, so the Y axes
  // below swap the two to turn up negative.
  js.lX = ScaleThumb(pad.thumb_lx, min, max);
  js.lRx = ScaleThumb(pad.thumb_rx, min, max);
  // Up is negative in the pad state.
  js.lY = ScaleThumb(pad.thumb_ly, max, min);
  js.lRy = ScaleThumb(pad.thumb_ry, max, min);
  const int32_t triggers = int32_t{pad.left_trigger} - pad.right_trigger;
  // The right trigger alone gives -255 and so min, the left alone gives max. Equal triggers write
  // nothing, which relies on the state having been reset.
  if (triggers < 0) js.lZ = static_cast<int32_t>(int64_t{triggers} * min / -255);
  if (triggers > 0) js.lZ = static_cast<int32_t>(int64_t{triggers} * max / 255);
  js.pov[0] = DpadPov(pad.buttons);
  static constexpr uint16_t kButtons[10] = {kPadA,         kPadB,          kPadX,    kPadY,
                                            kPadLeftShoulder, kPadRightShoulder, kPadBack,
                                            kPadStart,     kPadLeftThumb,  kPadRightThumb};
  for (size_t i = 0; i < 10; ++i) {
    // Only held buttons are written, so the rest also depend on that reset.
    if (pad.buttons & kButtons[i]) js.buttons[i] = kInputDown;
  }
}

void DerivePadStick(InputPadState* state, bool has_povs, int32_t min, int32_t max) {
  const uint32_t pov = state->joystick.pov[0];
  // The low word alone marks a centred POV, whatever the high word holds. The stick is then the
  // plain X and Y axes, without a dead zone.
  if (!has_povs || (pov & 0xFFFF) == 0xFFFF) {
    state->stick_x = state->joystick.lX;
    state->stick_y = state->joystick.lY;
    state->pov_x = 0;
    state->pov_y = 0;
    return;
  }
  // Clockwise from up in hundredths of a degree, turned so that up lies at 270 degrees.
  const float angle = static_cast<float>(pov / 100 + 270) / 360.0f * (2.0f * 3.14159265f);
  const float cosine = std::cos(angle);
  const float sine = std::sin(angle);
  // The size of a negative cosine is multiplied by min, which keeps each side within its own
  // limit. Over -1000..1000, POV 4500 becomes 315 degrees and gives x 707 and y -707, right and
  // up.
  state->pov_x = static_cast<int32_t>(cosine >= 0.0f ? cosine * static_cast<float>(max)
                                                     : std::fabs(cosine) * static_cast<float>(min));
  state->pov_y = static_cast<int32_t>(sine >= 0.0f ? sine * static_cast<float>(max)
                                                   : std::fabs(sine) * static_cast<float>(min));
  state->stick_x = CombineStickAxis(state->joystick.lX, state->pov_x, min, max);
  state->stick_y = CombineStickAxis(state->joystick.lY, state->pov_y, min, max);
}
