#pragma once
// The current floor as the scripts keep it in their integers (6 the mode word, 7 the floor key,
// 18 the floor level, 22 the kind-1 marker) and the moves from one floor to the next.
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle {

// The floor kind: the low byte of the mode word's upper half.
inline std::int32_t floor_kind(std::uint32_t mode_word) { return static_cast<std::int32_t>((mode_word >> 16) & 0xFF); }

// Makes the record the current floor. A kind-3 record without flag 0x400 is entered as kind 2
// with flag 0x200, and kind 2 as kind 3 inside a special dungeon. Always true.
bool apply_floor_record(const info::floorinf_t& record);

}  // namespace velkor::battle
