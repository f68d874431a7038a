#pragma once
// The five ways a pop-up picture moves: when it is fully shown, how long it holds, when it is
// gone, how far and how fast it rises above its cell and how it grows.
#include <cstdint>

namespace velkor::Interface::POP_ANY {

struct motion_t {
  double fade_in_end;
  double hold_end;
  double end;
  double rise_time;
  float y_offset;  // layout units, negative is up
  float rise_height;
  double scale_time;
  float scale_from;
  float scale_to;
};

inline constexpr std::int32_t motion_count = 5;

// Motion 0 to 4; null for any other number.
const motion_t* find_motion(std::int32_t number);

}  // namespace velkor::Interface::POP_ANY
