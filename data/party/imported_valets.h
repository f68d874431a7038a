#pragma once
// What the import of an earlier title's save carries over until it is used: per companion race
// number an entry of youriki, youkon and best experience that waits for the companion to join
// (section "build"), and the items the import could not take over (section "notimport").
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "data/sections/lazy_section.h"

namespace velkor::data {

struct valet_record_t;

struct imported_valet_t {
  int32_t best_experience = 0;
  int32_t youriki = 0;
  int32_t youriki_rank = 0;
  int32_t youkon[3] = {0, 0, 0};  // youkon 1 to 3
};

// Keyed by race number (the race-number table's number of a unit, not its unit id).
using record_table_t = std::map<int32_t, imported_valet_t>;

// "build": an object whose members, named by the race number in decimal, each hold
// [youriki, rank, youkon 1, youkon 2, youkon 3, best experience].
struct record_table_codec {
  static void clear(record_table_t& table) { table.clear(); }
  static void decode(record_table_t& table, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const record_table_t& table);
};
using record_table_section_t = lazy_section_t<record_table_t, record_table_codec>;

record_table_t& record_table();
const std::set<int32_t>& cannot_import_items();

// The race number of a unit (kind 0x10020 of the race-number table); 0 when it has none.
int32_t valet_race_number(int32_t unit_id);

// Applies and erases the entry of race_number to a companion record that has not joined yet:
// youkon cut to the shared total in the order 1, 2, 3; youriki, rank and best experience stored
// as they are (0 erases). Nothing happens without an entry.
void apply_imported_entry(valet_record_t& record, int32_t race_number, record_table_t& table,
                          std::map<int32_t, int32_t>& youriki, std::map<int32_t, int32_t>& ranks);
// The same for the record's own race number, on the game data's tables.
void apply_imported_valet(valet_record_t& record);

}  // namespace velkor::data
