/*
 * Holds the one shared settings object and answers lookups on whichever settings the caller
 * passes.
 */
#include "battle/logic/context/floor_settings.h"

namespace velkor::battle::logic {

floor_settings_t& floor_settings() {
  static floor_settings_t settings;
  return settings;
}

std::int32_t reference_level(const floor_settings_t& settings, bool boss, std::int32_t floor_level) {
  for (const auto& [threshold, level] : settings.reference_levels[boss ? 1 : 0]) {
    if (threshold == 0) break;
    // Thresholds must ascend, as the first fit wins: with pairs (10, 5) and (20, 12), floor level
    // 15 gives 12 and level 21 gives 0.
    if (threshold >= floor_level) return level;
  }
  return 0;
}

double floor_drop_chance(const floor_settings_t& settings, std::int32_t floor_id) {
  switch (floor_id) {
    case 0x25100008:
      return settings.drop_chances[0];
    case 0x25100009:
      return settings.drop_chances[1];
    case 0x2510000A:
      return settings.drop_chances[2];
    default:
      return settings.drop_chances[3];
  }
}

}  // namespace velkor::battle::logic
