#pragma once
// The condition map of a unit or of the player: current conditions keyed by the passive kind
// of the record that grants them, with their remaining time.
#include <cstdint>

#include "data/passives/passive_table.h"

namespace velkor::data {

struct condition_entry_t {
  int32_t condition_id = 0;
  int32_t selector = 0;                          // the granting passive record's selector
  const info::passiveinf_t* source = nullptr;    // the granting record; its first word is its id
  const info::conditioninf_t* record = nullptr;  // the condition's own record
  double remaining = 0.0;
};

using condition_map_t = unordered_multimap_ex<info::passive, condition_entry_t>;

}  // namespace velkor::data

#include <utility>
#include <vector>

#include "battle_records/mastered_skills.h"
#include "vlib/tree/packed_value.h"

namespace velkor {
class tree_writer_t;
}

namespace velkor::data {

// What a change of a condition map removed or moved: the distinct ids the map held before.
struct condition_change_t {
  bool changed = false;
  std::vector<int32_t> ids_before;  // sorted, without duplicates; empty when nothing changed
};

struct condition_transfer_t {
  bool changed = false;
  std::vector<int32_t> target_ids_before;
  std::vector<int32_t> source_ids_before;
};

// A unit's learned skills, as the mastery lookup lists them.
using learned_list_t = std::vector<info::skill_ref_t>;

// Three arrays into the enclosing array: condition ids, source selectors, remaining times.
void write_condition_map(tree_writer_t& writer, const condition_map_t& map);
// Takes the next three elements of the enclosing array (a missing or non-array one is an empty
// list) and adds their entries; the map is not emptied first.
void read_condition_map(condition_map_t& map, const packed_node_t*& cursor, const packed_node_t* end);
// The owner's passive records that the learned list allows.
void fill_unit_passives(passive_table_t& table, int32_t owner_id, const learned_list_t& learned);

std::vector<int32_t> sorted_unique_keys(const condition_map_t& map);
// One turn: removes entries without a source and those that run out (below -0.1).
condition_change_t expire_conditions(condition_map_t& map, const passive_counts_t& counts, bool halve, bool hold,
                                     std::vector<int32_t>* removed);
condition_change_t erase_entries_of(condition_map_t& map, int32_t id);
condition_transfer_t transfer_conditions(condition_map_t& target, condition_map_t& source, bool restricted);

// Upkeep of a unit's conditions.
condition_change_t expire_conditions_from(condition_map_t& map, int32_t source_id);
condition_change_t erase_flagged_entries(condition_map_t& map);
condition_change_t keep_lasting_conditions(condition_map_t& map);
// Keeps only entries with a remaining count whose condition record has flag bit 1.
condition_change_t purge_conditions(condition_map_t& map);

}  // namespace velkor::data
