#pragma once
// The drop tables: four by difficulty key and four by game mode, one record layout.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vlib/text/basic_string.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::info {

// The difficulty table of a key: below -1 very easy, -1 and 1 easy, 0 normal, above 1
// nightmare.
std::span<const droppedinf_t> difficulty_drop_records(int32_t key);
// The table of the current game mode and maze rank.
std::span<const droppedinf_t> mode_drop_records();
// The names of the tables those two choose ("droppedinf_normal_t", "droppedinf_nml_dungeon_t").
const char* difficulty_drop_table_name(int32_t key);
const char* mode_drop_table_name();
// The two names joined as "%s+%s", the mode table's first (the scripts' BTL_GetDropInfName).
velkor::string_t drop_tables_name(int32_t key);
// The record ranges and counts of both tables (each load the table on first use).
const droppedinf_t* difficulty_drop_begin(int32_t key);
const droppedinf_t* difficulty_drop_end(int32_t key);
std::size_t difficulty_drop_count(int32_t key);
const droppedinf_t* mode_drop_begin();
const droppedinf_t* mode_drop_end();
std::size_t mode_drop_count();

// Whether the current game mode accepts a difficulty-table record by its mode bits.
bool mode_accepts(const droppedinf_t& record);

// The first record with exactly this id, or null.
const droppedinf_t* find_droppedinf(int32_t id, int32_t key);
const droppedinf_t* find_mode_droppedinf(int32_t id);
// The record's weight at a level: the first curve holding the level, interpolated, / 100,
// never below 0.
double rate_by_level(const droppedinf_t& record, int32_t level);

}  // namespace velkor::info
