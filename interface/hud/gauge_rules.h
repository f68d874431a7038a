#pragma once
// The arithmetic of the player's gauge commands: what the MP and TP drawers show, where an MP
// pip flashes, when the hunger mark shows and which picture a kind mark pops.
#include <cstdint>

namespace velkor::Interface {

struct shown_gauge_t {
  std::int32_t value = 0;
  std::int32_t maximum = 0;
};

// The maximum is at least 0 and the value lies between 0 and it.
shown_gauge_t clamp_mp(std::int32_t mp, std::int32_t max_mp);
// The maximum when TP is above it (even a negative one), otherwise TP but at least 0.
std::int32_t clamp_tp(std::int32_t tp, std::int32_t max_tp);

struct pip_position_t {
  float x = 0.0f;
  float y = 0.0f;
};
// Pips stand in pairs: even ones on the upper row, odd ones below and to the right.
pip_position_t mp_pip_position(std::int32_t pip);

// `threshold` is the configured fraction of a full stomach.
bool is_hungry(std::int32_t tp, float threshold);

// The image of the mark that pops for a typed id: 1015 plus its kind bits.
std::int32_t kind_mark_image(std::int32_t id);
inline constexpr std::int32_t kPlainMarkImage = 1014;

}  // namespace velkor::Interface
