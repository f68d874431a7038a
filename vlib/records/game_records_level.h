#pragma once
// A unit's level state and the level arithmetic over the level table ("btLevel").
#include <cstdint>

namespace velkor::info {

// The change that a level operation made: kind 2 a new highest level (from the old highest
// to the new level), 1 up, -1 down (from and to the highest level), 0 unchanged (0, 0).
struct level_result_t {
  int32_t kind = 0;
  int32_t from = 0;
  int32_t to = 0;
};

// The experience threshold of a level: 0 below level 1, INT32_MAX when the level table has no
// record at that index.
int32_t experience_for_level(int32_t level);

// The cap that level_cap(2) gives; a record built from a level alone uses it.
inline constexpr int32_t kUnitLevelCap = 32767;

struct level_record_t {
  int32_t level = 1;
  int32_t highest = 1;
  int32_t experience = 0;

  level_record_t() = default;
  // The level record of a unit that has no stored one, built from its level alone.
  explicit level_record_t(int32_t requested_level);

  void set_level(level_result_t& result, int32_t requested_level, int32_t cap, int32_t mode);
  // Stores max(experience, 0) and moves to the level that experience reaches, within the cap.
  void set_experience(level_result_t& result, int32_t new_experience, int32_t cap);
  // Mode 1 zeroes the experience first; then it is clamped into the level's range.
  void clamp_experience(int32_t mode);
};

static_assert(sizeof(level_record_t) == 12);

}  // namespace velkor::info
