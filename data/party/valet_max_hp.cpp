/*
 * Works out maximum HP in two stages: base_max_hp_at_level grows statistic 0 with neither shift
 * nor scaling, and get_valet_max_hp raises a base by the passives mastered at the companion's
 * current level and youriki rank.
 */
#include "data/party/valet_max_hp.h"

#include <algorithm>

#include "data/party/status_growth.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {

double base_max_hp_at_level(const info::unitinf_t& unit, int32_t level) {
  return std::max(1.0, base_status_at_level(unit, level, false, false, false)[0]);
}

double get_valet_base_max_hp(int32_t race) {
  const info::unitinf_t* unit = info::find_unitinf(race);
  if (unit == nullptr) return 1.0;
  const valet_record_t* record = peek_valet(race);
  return base_max_hp_at_level(*unit, record != nullptr ? record->level.level : unit->minimum_level);
}

// The caller supplies base; get_valet_base_max_hp is not called from here.
double get_valet_max_hp(int32_t race, double base) {
  return raise_by_mastered_passives(base, race, get_valet_level(race), get_valet_youriki_rank(race));
}

}  // namespace velkor::data
