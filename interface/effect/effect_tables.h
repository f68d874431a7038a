#pragma once
// The battle view's two effect tables: "btSingly", an effect placed once on
// each unit and scaled by it, and "btEffect", effects that travel between a
// source and its targets. Both load on first use; of records with equal keys
// the first in the file is found.
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::Interface {

// Effect ids of both tables that are not dispatched.
inline constexpr std::int32_t kWhiteFlashEffect = 0x10000;
// Nothing in the singly table; the flying item in the effect table.
inline constexpr std::int32_t kSpecialEffect = 0x10001;

const singlyinf_t* find_singlyinf(std::int32_t key);
const effectinf_t* find_effectinf(std::int32_t key);

}  // namespace velkor::Interface
