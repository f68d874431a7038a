/*
 * Holds the pure arithmetic behind the gauges: limiting values, placing pips, testing hunger and
 * choosing a mark's image.
 */
#include "interface/hud/gauge_rules.h"

#include <algorithm>

#include "vlib/math/rounding.h"

namespace velkor::Interface {

shown_gauge_t clamp_mp(std::int32_t mp, std::int32_t max_mp) {
  // Raising the maximum first makes MP 7 of -3 come out as 0 of 0, where clamp_tp would return -3.
  const std::int32_t maximum = std::max(max_mp, 0);
  return {maximum < mp ? maximum : std::max(mp, 0), maximum};
}

std::int32_t clamp_tp(std::int32_t tp, std::int32_t max_tp) { return max_tp < tp ? max_tp : std::max(tp, 0); }

// Pip 5 is pair 2, column 1, which gives (109 + 44 + 11, 9 + 12) = (164, 21).
pip_position_t mp_pip_position(std::int32_t pip) {
  const std::int32_t row = pip / 2;
  const std::int32_t column = pip % 2;
  return {static_cast<float>(109 + 22 * row + 11 * column), static_cast<float>(9 + 12 * column)};
}

// Both sides are truncated as the stored percentages are: tp 29 counts as 28.
bool is_hungry(std::int32_t tp, float threshold) {
  const std::int32_t limit = truncate_to_int32(threshold * 100.0f);
  const auto percent = static_cast<std::int32_t>(tp / 100.0 * 100.0);
  return percent <= limit;
}

// The mask keeps four bits, so the image lies in 1015 to 1030; id 0x00300005 gives 1018.
std::int32_t kind_mark_image(std::int32_t id) { return 1015 + ((id >> 20) & 15); }

}  // namespace velkor::Interface
