#pragma once
// Directions with key-repeat events, as the per-frame input state condenses them from keys
// and sticks.
#include <array>
#include <cstdint>
#include <limits>

#include "device/input/input_binding_stack.h"

namespace velkor::input_info {

inline constexpr int32_t kSourceNone = -1;
inline constexpr int32_t kSourceKeys = 1;
inline constexpr int32_t kSourceAnalog = 2;

inline constexpr int32_t kEventNone = 0;
inline constexpr int32_t kEventPressed = 2;
inline constexpr int32_t kEventRepeat = 1;
inline constexpr int32_t kEventHeld = -1;

struct direction_state_t {
  int32_t source = kSourceNone;
  int32_t direction8 = -1;  // 0 up, then clockwise to 7 up-left
  int32_t direction4 = -1;  // 0 up, 2 right, 4 down, 6 left
  int32_t event = kEventNone;
  float angle = std::numeric_limits<float>::quiet_NaN();  // radians clockwise from up
  float magnitude = 0.0f;
  double next_repeat = std::numeric_limits<double>::infinity();  // process clock seconds
};

// No direction: no source, no event, no direction numbers, angle NaN, magnitude 0. The next
// repeat time stays.
void set_no_direction(direction_state_t& state);

// Sixteen key bytes taken from a key table: up, right, down, left at 0, 2, 4, 6 (the arrow
// keys or the direction binding); at 8 to 15 up, up-right, ... up-left clockwise (the numeric
// pad or the diagonal binding). Opposite arrows cancel; the second half counts only for a single
// key with no arrow down.
using key_block_t = std::array<uint8_t, 16>;
key_block_t make_key_block(const std::array<uint8_t, 256>& keys, const direction_keys_t* direction,
                           const direction_keys_t* diagonal);

struct repeat_timing_t {
  double now;
  double delay;
  double interval;
};

// The key direction from this poll's and the previous poll's key blocks.
void update_key_direction(direction_state_t& state, const key_block_t& now,
                          const key_block_t& before, const repeat_timing_t& timing);

// The direction of a stick vector (x right, z up, within -1..1) against the previous vector.
void update_analog_direction(direction_state_t& state, float x, float z, float previous_x,
                             float previous_z, const repeat_timing_t& timing);

}  // namespace velkor::input_info
