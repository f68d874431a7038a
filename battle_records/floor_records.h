#pragma once
// The floor records "btFloor" by key, and what the scripts ask of a floor.
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::info {

const floorinf_t* find_floorinf(int32_t key);
// Floor ids (0x25xxxxxx) by the id of the record, the first in table order; any other value by
// the key.
const floorinf_t* find_floorinf_by_id(int32_t id);

// The pairs are six {threshold, result}; a 0 threshold ends them early. The result of the first
// pair whose threshold is at least `value`, else the fallback.
const int16_t* first_threshold_at_least(int32_t value, const int16_t pairs[12], const int16_t* fallback);

}  // namespace velkor::info

namespace velkor::battle {

// The floor level; 0 when no record has the key.
int32_t floor_level(int32_t key);
// The floor number; the key itself when no record has it.
int32_t floor_number(int32_t key);
// 0 without a record; the floor id while bits 20 to 23 of it are clear, else the terrain id of
// the floor's stage field.
int32_t floor_terrain(int32_t key);
// The field-information record of the floor's stage model path (the default record when none).
stratum::fieldinf_t floor_field_info(const info::floorinf_t& record);

}  // namespace velkor::battle
