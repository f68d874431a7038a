#pragma once
// The settings of the current floor that the defeat settlement reads: whether levels may
// change, the experience rate, the random drop chances and the reference-level tables.
#include <array>
#include <cstdint>

namespace velkor::battle::logic {

struct floor_settings_t {
  static constexpr std::uint32_t kNoLevelChanges = 0x40;

  std::uint32_t flags = 0;
  double experience_rate = 1.0;
  // The floors 0x25100008, 0x25100009 and 0x2510000A, then every other floor.
  std::array<double, 4> drop_chances{};
  // Ordinary and boss tables: six pairs of threshold and reference level; a zero threshold ends.
  std::array<std::array<std::array<std::int16_t, 2>, 6>, 2> reference_levels{};
};

// Process-wide: the floor loading fills it, each new floor anew.
floor_settings_t& floor_settings();

// The level paired with the first threshold at least the floor's level; 0 when none.
std::int32_t reference_level(const floor_settings_t& settings, bool boss, std::int32_t floor_level);
// The drop chance of a floor id.
double floor_drop_chance(const floor_settings_t& settings, std::int32_t floor_id);

}  // namespace velkor::battle::logic
