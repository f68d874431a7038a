#pragma once
// The difficulty record of a difficulty key ("btDifficulty").
#include <cstdint>

#include "vlib/fld_table_records.h"

namespace velkor::info {

// Below 0 the first record at or above the key (else the first record); 0 the record of key 0
// (else the default record); above 0 the last record at or below the key (else the last
// record). Null only when a negative or positive key meets an empty table.
const difficultyinf_t* find_difficultyinf(int32_t key);
// Key 0, the multipliers at offsets 12 to 27 and 188 at 1.0, everything else 0.
const difficultyinf_t& default_difficultyinf();

}  // namespace velkor::info
