/*
 * Looks a floor record up by key and reads single fields from it, with a fallback for keys that
 * have no record.
 */
#include "battle/floor_records.h"

#include "vlib/info_lookups.h"

namespace velkor::info {

const floorinf_t* find_floorinf(int32_t key) { return find_by_key<floorinf_t>(key); }

}  // namespace velkor::info

namespace velkor::battle {

int32_t floor_level(int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  return record ? record->level : 0;
}

int32_t floor_number(int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  // An unknown key serves as its own floor number, where level and terrain give 0.
  return record ? record->floor_no : key;
}

int32_t floor_terrain(int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  if (record == nullptr) return 0;
  return record->floor_id;
}

}  // namespace velkor::battle
