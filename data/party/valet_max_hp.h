#pragma once
// Maximum HP of units outside a battle: the base statistic 0 grown to a level, and a
// companion's raised by the skills it has mastered.
#include <cstdint>

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::data {

// Never below 1.0.
double base_max_hp_at_level(const info::unitinf_t& unit, int32_t level);
// At the companion's level, or at the unit's minimum level without a companion record; 1.0 for
// a race without unit record.
double get_valet_base_max_hp(int32_t race);
// base raised by the passives the companion's level and youriki rank have mastered.
double get_valet_max_hp(int32_t race, double base);

}  // namespace velkor::data
