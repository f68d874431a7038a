/*
 * Finds records of two tables through one lookup template, with the record type alone choosing the
 * table.
 */
#include "interface/effect/effect_tables.h"

#include "vlib/records/info_lookups.h"

namespace velkor::Interface {

const singlyinf_t* find_singlyinf(std::int32_t key) { return find_by_key<singlyinf_t>(key); }

const effectinf_t* find_effectinf(std::int32_t key) { return find_by_key<effectinf_t>(key); }

}  // namespace velkor::Interface
