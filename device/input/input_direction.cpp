/*
 * Turns key tables and stick vectors into a direction with an angle, a magnitude and a press,
 * repeat or held event. For keys, make_key_block first condenses the current and previous tables,
 * and update_key_direction compares the two blocks; sticks go straight to update_analog_direction.
 * Both end in Fire, which keeps the next repeat time in the state, so a caller must pass the same
 * state from one update to the next.
 */
#include "device/input/input_direction.h"

#include <cmath>

namespace velkor::input_info {
namespace {

constexpr float kPi = 3.14159265f;

bool Down(uint8_t byte) { return (byte & 0x80) != 0; }

bool AnyDown(const key_block_t& block, size_t first, size_t last) {
  for (size_t i = first; i <= last; ++i) {
    if (Down(block[i])) return true;
  }
  return false;
}

// With a delay of 0.5 and an interval of 0.04, a press at 10.0 allows a repeat after 10.5; an
// update at 10.51 reports it and moves the time to 10.55. Counting from now and not from the
// missed time means that a late update yields one repeat, not a burst.
void Fire(direction_state_t& state, bool newly, const repeat_timing_t& timing) {
  if (newly) {
    state.event = kEventPressed;
    state.next_repeat = timing.now + timing.delay;
  } else if (timing.now > state.next_repeat) {
    state.event = kEventRepeat;
    state.next_repeat = timing.now + timing.interval;
  } else {
    state.event = kEventHeld;
  }
}

}  // namespace

void set_no_direction(direction_state_t& state) {
  state.source = kSourceNone;
  state.direction8 = -1;
  state.direction4 = -1;
  state.event = kEventNone;
  state.angle = std::numeric_limits<float>::quiet_NaN();
  state.magnitude = 0.0f;
}

key_block_t make_key_block(const std::array<uint8_t, 256>& keys, const direction_keys_t* direction,
                           const direction_keys_t* diagonal) {
  key_block_t block{};
  // Virtual keys: the arrows, then the numeric pad's digits.
  constexpr uint8_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
  auto pad = [](int digit) { return static_cast<uint8_t>(0x60 + digit); };

  const std::array<uint8_t, 4> arrows =
      direction ? direction->keys : std::array<uint8_t, 4>{kLeft, kUp, kRight, kDown};
  block[6] = keys[arrows[0]];
  block[0] = keys[arrows[1]];
  block[2] = keys[arrows[2]];
  block[4] = keys[arrows[3]];
  // Cancelling comes before the test at the end, so a cancelled pair does not suppress the second
  // half.
  if (Down(block[6]) && Down(block[2])) block[6] = block[2] = 0;
  if (Down(block[0]) && Down(block[4])) block[0] = block[4] = 0;

  const std::array<uint8_t, 4> corners =
      diagonal ? diagonal->keys : std::array<uint8_t, 4>{pad(7), pad(9), pad(3), pad(1)};
  block[15] = keys[corners[0]];
  block[9] = keys[corners[1]];
  block[11] = keys[corners[2]];
  block[13] = keys[corners[3]];
  // With both bindings active, the second half's cardinals come from the direction binding; with
  // only one or neither, they stay on the numeric pad.
  if (diagonal && direction) {
    block[8] = keys[direction->keys[1]];
    block[10] = keys[direction->keys[2]];
    block[12] = keys[direction->keys[3]];
    block[14] = keys[direction->keys[0]];
  } else {
    block[8] = keys[pad(8)];
    block[10] = keys[pad(6)];
    block[12] = keys[pad(2)];
    block[14] = keys[pad(4)];
  }

  int second_down = 0;
  for (size_t i = 8; i < 16; ++i) second_down += Down(block[i]) ? 1 : 0;
  // Two keys of this half do not combine: numeric pad 8 and 6 together give nothing, while the up
  // and right arrows give up-right.
  if (second_down > 1 || AnyDown(block, 0, 7)) {
    for (size_t i = 8; i < 16; ++i) block[i] = 0;
  }
  return block;
}

void update_key_direction(direction_state_t& state, const key_block_t& now,
                          const key_block_t& before, const repeat_timing_t& timing) {
  bool newly = false;
  if (AnyDown(now, 8, 15)) {
    for (int i = 8; i < 16; ++i) {
      if (Down(now[static_cast<size_t>(i)])) state.direction8 = i - 8;
    }
    // A diagonal counts as the next cardinal clockwise.
    state.direction4 = (state.direction8 % 2 == 0) ? state.direction8 : (state.direction8 + 1) % 8;
    // Only the same half of the previous block is compared. Changing direction within a half keeps
    // the repeat running; moving from the arrows to the numeric pad is a new press.
    newly = !AnyDown(before, 8, 15);
  } else if (AnyDown(now, 0, 7)) {
    const bool up = Down(now[0]), right = Down(now[2]), down = Down(now[4]);
    if (up) {
      state.direction8 = right ? 1 : (Down(now[6]) ? 7 : 0);
    } else if (down) {
      state.direction8 = right ? 3 : (Down(now[6]) ? 5 : 4);
    } else {
      // Neither up nor down is held and the half is not empty, so if it is not right it must be
      // left.
      state.direction8 = right ? 2 : 6;
    }
    // Vertical wins here: up and right arrows give direction8 1 and direction4 0, whereas the
    // single up-right key above gives direction4 2.
    state.direction4 = up ? 0 : down ? 4 : right ? 2 : 6;
    newly = !AnyDown(before, 0, 7);
  } else {
    set_no_direction(state);
    return;
  }
  state.angle = static_cast<float>(state.direction8) * (kPi / 4.0f);
  Fire(state, newly, timing);
  state.magnitude = 1.0f;
  state.source = kSourceKeys;
}

void update_analog_direction(direction_state_t& state, float x, float z, float previous_x,
                             float previous_z, const repeat_timing_t& timing) {
  const float magnitude = std::sqrt(x * x + z * z);
  // With x as the first argument the angle runs clockwise from up: x = 1, z = 0 gives a quarter
  // turn, direction 2.
  float angle = std::atan2(x, z);
  // Written as a negated comparison so that a NaN magnitude is also treated as no direction.
  if (!(magnitude > 0.4f) || std::isnan(angle)) {
    set_no_direction(state);
    return;
  }
  if (angle < 0.0f) angle += 2.0f * kPi;
  // Each of the eight directions reaches from 23 degrees before it to 22 after it, each of the
  // four from 46 before to 44 after.
  state.direction8 = static_cast<int32_t>((angle + 0.40142572f) / 0.7853982f) % 8;
  // Full left is 4.712 radians: (4.712 + 0.803) / 1.571 truncates to 3, giving 6. The remainder
  // folds angles just short of a full turn back to up.
  state.direction4 = 2 * (static_cast<int32_t>((angle + 0.80285144f) / 1.5707964f) % 4);
  state.angle = angle;
  state.magnitude = magnitude;
  const float previous_magnitude = std::sqrt(previous_x * previous_x + previous_z * previous_z);
  Fire(state, previous_magnitude <= 0.4f, timing);
  state.source = kSourceAnalog;
}

}  // namespace velkor::input_info
