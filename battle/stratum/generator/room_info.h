#pragma once
// Lookups in the floor parameter table ("btRoom") and the draw between two bounds that the
// floor code makes on a private engine.
#include <cstdint>

#include "vlib/records/fld_table_records.h"
#include "vlib/random/xorshift.h"

namespace velkor::stratum {

// Keys from 1000 up name one record exactly; below 1000 a key picks among its equal-key records
// with `engine`, else takes the next larger key's first record, else the last one below 1000.
const roominf_t* find_roominf(std::uint32_t key, Xorshift::xorshift128_t& engine);

// A value between two bounds in either order, the upper one excluded; equal bounds give the bound.
std::int32_t draw_between(std::int32_t a, std::int32_t b, Xorshift::xorshift128_t& engine);

}  // namespace velkor::stratum
