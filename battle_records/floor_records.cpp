/*
 * Looks floor records up by key or floor id and answers questions about a floor from the result;
 * for some floors the terrain comes from the field record found through the stage path.
 */
#include "battle_records/floor_records.h"

#include <cstring>

#include "battle_records/field_info.h"
#include "vlib/records/info_lookups.h"

namespace velkor::info {

const floorinf_t* find_floorinf(int32_t key) { return find_by_key<floorinf_t>(key); }

const floorinf_t* find_floorinf_by_id(int32_t id) {
  // A value with top byte 0x25 is searched by a scan of the table and does not fall back to the
  // key.
  if ((static_cast<uint32_t>(id) >> 24) != 0x25) return find_floorinf(id);
  for (const floorinf_t& record : fld_table<floorinf_t>().records())
    if (record.floor_id == id) return &record;
  return nullptr;
}

// With pairs {10, a}, {20, b}, {0, ...}, value 15 gives a pointer to b inside `pairs`; value 25
// reaches the 0 and gives the fallback.
const int16_t* first_threshold_at_least(int32_t value, const int16_t pairs[12], const int16_t* fallback) {
  for (int pair = 0; pair < 6; ++pair) {
    const int16_t threshold = pairs[pair * 2];
    if (threshold == 0) break;
    if (threshold >= value) return &pairs[pair * 2 + 1];
  }
  return fallback;
}

}  // namespace velkor::info

namespace velkor::battle {

int32_t floor_level(int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  return record ? record->level : 0;
}

int32_t floor_number(int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  return record ? record->floor_no : key;
}

int32_t floor_terrain(int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  if (record == nullptr) return 0;
  if ((record->floor_id & 0x00F00000) == 0) return record->floor_id;
  return static_cast<int32_t>(floor_field_info(*record).terrain);
}

stratum::fieldinf_t floor_field_info(const info::floorinf_t& record) {
  // The extra zero byte ends a path that fills the whole field.
  char path[sizeof record.stage_path + 1] = {};
  std::memcpy(path, record.stage_path, sizeof record.stage_path);
  return stratum::find_field_info(stratum::normalize_model_path(path).c_str());
}

}  // namespace velkor::battle
