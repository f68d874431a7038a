#pragma once
// What a floor's set-up may place: the difficulty table of a key merged with the current mode's
// table, filtered by id kind and floor level, as a plain id list or a weighted list.
#include <cstdint>
#include <vector>

#include "battle_records/weighted_ids.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle {

// Traps.
std::vector<std::int32_t> collect_dropped(std::int32_t level, std::int32_t key);
weighted_ids_t collect_dropped_by_level(std::int32_t level, std::int32_t key);
// Stops: top byte 0x29 for a negative selector, 0x26 for zero, 0x2a for a positive one.
std::vector<std::int32_t> collect_dropped_by_sign(std::int32_t level, std::int32_t key, std::int32_t selector);
weighted_ids_t collect_dropped_weighted(std::int32_t level, std::int32_t key, std::int32_t selector);
// Items: every other non-negative id.
std::vector<std::int32_t> collect_dropped_items(std::int32_t level, std::int32_t key);
weighted_ids_t dropped_candidates(std::int32_t level, std::int32_t key);
// Seal kinds: ids of top byte 0.
std::vector<std::int32_t> collect_dropped_seals(std::int32_t level, std::int32_t key);
weighted_ids_t dropped_seals_weighted(std::int32_t level, std::int32_t key);

// The steal effect's candidates: items of kind 6 to 11 and the given category, weighted by level,
// appended with their information records; their weights are added to `total`.
using steal_candidate_t = data::weighted_entry_t<const info::unitinf_t*>;
void collect_steal_candidates(std::int32_t key, std::int32_t level, std::int32_t category,
                              std::vector<steal_candidate_t>& candidates, double& total);

// The class 1 to 13 under which the initial item placement counts an item record.
std::int32_t item_placement_class(const info::unitinf_t& record);

}  // namespace velkor::battle
