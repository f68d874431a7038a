/*
 * Condenses the latest input snapshot into the per-frame state: thumbstick, trigger axis, pad
 * stick, key direction, a combined direction and the wheel. The update compares current with
 * previous values and passes them, with one shared timing record, to the direction functions.
 * start_serial advances at the beginning and update_serial at the end, and the latter is returned.
 * The cursor is not refreshed here.
 */
#include "device/input/input_info.h"

#include <cmath>

#include "device/input/input_application.h"
#include "device/input/input_binding_stack.h"
#include "platform/clock/elapsed_time.h"

namespace velkor::input_info {
namespace {

// The unsigned step wraps without signed overflow, and zero is skipped: -1 is followed by 1.
int32_t NextSerial(int32_t serial) {
  const auto next = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
  return next == 0 ? 1 : next;
}

// Without the input singleton everything reads as released, with the usual repeat timing.
const InputSnapshot& ReleasedSnapshot() {
  static const InputSnapshot snapshot = [] {
    InputSnapshot s;
    s.repeat_delay = 0.5;
    s.repeat_interval = 0.04;
    return s;
  }();
  return snapshot;
}

// A stick value over the axis range, up positive for the vertical axis.
float Normalised(int32_t value, int32_t min, int32_t max) {
  // Each side is scaled by its own limit, so -500 in a range of -1000 to 1000 gives -0.5. A side
  // without extent gives 0, which avoids dividing by zero.
  if (value < 0) return min < 0 ? static_cast<float>(value) / static_cast<float>(-min) : 0.0f;
  if (value > 0) return max > 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f;
  return 0.0f;
}

}  // namespace

input_inf_t::input_inf_t() : cursor(this) {}

int32_t input_inf_t::update() {
  start_serial = NextSerial(start_serial);
  // Held to the end of the update, because s and xinput below point into the instance and are not
  // copies.
  platform::sync::LockGuard guard(DIApplication::Lock());
  const DIApplication* input = DIApplication::Instance();
  const InputSnapshot& s = input ? input->snapshot() : ReleasedSnapshot();
  const XInputRecord* xinput = input ? input->xinput() : nullptr;
  const repeat_timing_t timing{GetElapsedTime(), s.repeat_delay, s.repeat_interval};

  if (xinput) {
    const platform::input::ControllerPad& now = xinput->current.gamepad;
    const platform::input::ControllerPad& before = xinput->previous.gamepad;
    update_analog_direction(thumbstick, now.thumb_lx / 32767.0f, now.thumb_ly / 32767.0f,
                            before.thumb_lx / 32767.0f, before.thumb_ly / 32767.0f, timing);
    // Left pulls positive and right negative, so both fully held cancel to 0. Past the 0.1
    // threshold, a left value of 26 with right at 0, the event reads pressed on every update, not
    // just the first.
    trigger_axis = static_cast<float>(int32_t{now.left_trigger} - now.right_trigger) / 255.0f;
    if (std::fabs(trigger_axis) > 0.1f) {
      trigger_axis = std::fmin(1.0f, std::fmax(-1.0f, trigger_axis));
      trigger_event = kEventPressed;
    } else {
      trigger_event = kEventHeld;
    }
  } else {
    set_no_direction(thumbstick);
    // set_no_direction leaves this time alone, so it is cleared here to keep an old repeat from
    // firing when a controller returns.
    thumbstick.next_repeat = std::numeric_limits<double>::infinity();
    trigger_event = kEventHeld;
    trigger_axis = 0.0f;
  }

  const float stick_x = Normalised(s.pad.stick_x, s.axis_min, s.axis_max);
  const float stick_z = -Normalised(s.pad.stick_y, s.axis_min, s.axis_max);
  const float previous_x = Normalised(s.previous_pad.stick_x, s.axis_min, s.axis_max);
  const float previous_z = -Normalised(s.previous_pad.stick_y, s.axis_min, s.axis_max);
  update_analog_direction(pad_stick, stick_x, stick_z, previous_x, previous_z, timing);

  const direction_keys_t* direction = direction_bindings().active();
  const direction_keys_t* diagonal = diagonal_bindings().active();
  const key_block_t keys_now = make_key_block(s.keys, direction, diagonal);
  // The previous table is read with today's bindings too, so pushing or removing a binding does
  // not make a key that was already held look newly pressed.
  const key_block_t keys_before = make_key_block(s.previous_keys, direction, diagonal);
  update_key_direction(keys, keys_now, keys_before, timing);

  // The combined direction prefers the source it had on the previous update.
  if (combined.source == kSourceKeys) {
    update_key_direction(combined, keys_now, keys_before, timing);
    // If the keys have just ended, the stick takes over in the same update. A stick that was
    // already out is no new press; it continues with the repeat time left in combined.
    if (combined.source == kSourceNone)
      update_analog_direction(combined, stick_x, stick_z, previous_x, previous_z, timing);
  } else {
    update_analog_direction(combined, stick_x, stick_z, previous_x, previous_z, timing);
    if (combined.source == kSourceNone)
      update_key_direction(combined, keys_now, keys_before, timing);
  }

  const bool wheel_enabled = shell_links().wheel_enabled ? shell_links().wheel_enabled() : true;
  if (wheel_enabled && s.half_wheel_delta > 0) update_wheel(s.mouse.wheel, s.half_wheel_delta);

  update_serial = NextSerial(update_serial);
  return update_serial;
}

// Each detent of a usual wheel (120) is one notch, two half detents make one, and at most one
// notch counts per update.
void input_inf_t::update_wheel(int32_t movement, int32_t half) {
  if (movement == 0) return;
  // INT_MAX marks an accumulator not yet used. Starting one short of half on the opposite side
  // lets the first full detent count: with half 60, -59 + 120 = 61 passes 60.
  if (wheel_accumulator == INT_MAX) wheel_accumulator = movement >= 0 ? -(half - 1) : half - 1;
  wheel_total += movement;
  // Summed in 64 bits so that a large movement cannot overflow before the comparison.
  const int64_t accumulated = int64_t{wheel_accumulator} + movement;
  if (accumulated < -half) {
    --wheel_notches;
    wheel_accumulator = half - 1;
  } else if (accumulated > half) {
    ++wheel_notches;
    // Any excess is dropped, so a movement of 240 is still one notch. From -59, two movements of
    // 60 give 1 and then 61, making the next notch.
    wheel_accumulator = -(half - 1);
  } else {
    wheel_accumulator = static_cast<int32_t>(accumulated);
  }
}

}  // namespace velkor::input_info
