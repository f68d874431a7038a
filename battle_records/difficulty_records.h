#pragma once
// The difficulty record of a difficulty key ("btDifficulty").
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::info {

// Below 0 the first record at or above the key (else the first record); 0 the record of key 0
// (else the default record); above 0 the last record at or below the key (else the last
// record). Null only when a negative or positive key meets an empty table.
const difficultyinf_t* find_difficultyinf(int32_t key);
// Key 0, the multipliers at offsets 12 to 27 and 188 at 1.0, everything else 0.
const difficultyinf_t& default_difficultyinf();

// The levels the difficulty adds to units on a floor level: the value of the first pair of the
// list at offset 0x34 (second-table units) or 0x1C (the others) whose floor limit reaches the
// floor level; 0 without a record or such a pair.
int32_t difficulty_level_offset(const difficultyinf_t* difficulty, bool second_table, int32_t floor_level);

}  // namespace velkor::info
