/*
 * Keeps a unit's level and experience in step with the level table. Setting a level pulls the
 * experience into that level's range. Setting the experience counts the thresholds it reaches and
 * then takes the same level step, so both ways report a change alike. Nothing here lowers the
 * highest level.
 */
#include "vlib/records/game_records_level.h"

#include <algorithm>
#include <climits>

#include "vlib/records/fld_table_list.h"

namespace velkor::info {

namespace {

// Takes 64 bits so that the level after INT32_MAX can be asked for without overflow.
int32_t ExperienceForLevel64(int64_t level) {
  return level > INT32_MAX ? INT32_MAX : experience_for_level(static_cast<int32_t>(level));
}

}  // namespace

int32_t experience_for_level(int32_t level) {
  if (level < 1) return 0;
  const auto records = fld_table<levelinf_t>().records();
  if (static_cast<uint64_t>(level) >= records.size()) return INT32_MAX;
  return records[static_cast<size_t>(level)].experience;
}

level_record_t::level_record_t(int32_t requested_level) {
  level_result_t ignored;
  set_level(ignored, requested_level, kUnitLevelCap, 0);
}

void level_record_t::set_level(level_result_t& result, int32_t requested_level, int32_t cap,
                               int32_t mode) {
  // Both old values are saved first because clamp_experience may already raise highest.
  const int32_t old_level = level;
  const int32_t old_highest = highest;
  int32_t new_level;
  if (requested_level <= 0) {
    new_level = 1;
    level = 1;
    experience = 0;
  } else {
    new_level = std::min(requested_level, cap);
    if (new_level != level) {
      level = new_level;
      clamp_experience(mode);
    } else if (mode != 0) {
      // At an unchanged level, mode 0 leaves the experience exactly as set_experience stored it.
      clamp_experience(mode);
    }
  }
  if (new_level > old_highest) {
    result = {2, old_highest, new_level};
    highest = new_level;
  } else if (new_level > old_level) {
    result = {1, highest, highest};
  } else if (new_level < old_level) {
    result = {-1, highest, highest};
  } else {
    result = {};
  }
}

void level_record_t::set_experience(level_result_t& result, int32_t new_experience, int32_t cap) {
  experience = std::max(new_experience, 0);
  // Index 0 is counted too, hence the - 1 below: thresholds 0, 0, 100, 250 and experience 120 give
  // reached 3, so level 2.
  int64_t reached = 0;
  for (const levelinf_t& record : fld_table<levelinf_t>().records())
    if (record.experience <= experience) ++reached;
  set_level(result, static_cast<int32_t>(std::max<int64_t>(reached - 1, 1)), cap, 0);
}

void level_record_t::clamp_experience(int32_t mode) {
  if (mode == 1) experience = 0;
  const int64_t low = experience_for_level(level);
  // Thresholds 100 and 250 give the range 100 to 249. The max keeps low <= high, which std::clamp
  // requires, even when neither level has a record.
  const int64_t high = std::max<int64_t>(low, int64_t{ExperienceForLevel64(int64_t{level} + 1)} - 1);
  experience = static_cast<int32_t>(std::clamp<int64_t>(experience, low, high));
  highest = std::max(highest, level);
}

}  // namespace velkor::info
