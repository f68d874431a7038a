#pragma once
// The cached passive tables of the player, of each race and of units, their invalidation, and
// the counting and predicate queries over a table with the extra sources of the battle.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/passives/condition_map.h"
#include "data/passives/passive_table.h"

namespace velkor::data {

using shared_passive_table_t = std::shared_ptr<passive_table_t>;

// The player's table, built on first call for the player race (integer variable 0).
shared_passive_table_t player_passives();
// The player's table for the player race, else the race's cached table.
shared_passive_table_t passives_of_race(int32_t race);
// The unit's table in its slot, filled on first use from its race's passives and learned list.
shared_passive_table_t unit_passives(shared_passive_table_t& slot, const info::unitinf_t& unit,
                                     const learned_list_t& learned, bool condition_flag);
// Fills an empty table for a race: the common passives, the race's, the switched id and what
// the bag's gear gives the race.
void build_race_passives(passive_table_t& table, int32_t race);
// Drops the player's and the races' tables (the invalidation's steps after the counter).
void drop_passive_caches();

passive_counts_t count_passives_by_record(int32_t kind, const passive_table_t& table);
passive_counts_t count_passives_with_extra(int32_t kind, const passive_table_t& table, const condition_map_t& extra);
passive_counts_t collect_passives(int32_t kind, const passive_table_t& table, const condition_map_t* extra,
                                  const condition_map_t* other);
// The records `collect_passives` counts, in its order, without the counts; `records` is refilled.
void collect_passive_records(int32_t kind, const passive_table_t& table, const condition_map_t* extra,
                             const condition_map_t* other, std::vector<const info::passiveinf_t*>& records);
// The table's entries of the kind once per count, then the extra and the other source's
// entries once each; true at the first true answer.
bool any_passive(int32_t kind, const passive_table_t& table, const condition_map_t* extra,
                 const condition_map_t* other, const passive_predicate_t& predicate);
bool tables_have_kind(int32_t kind, const passive_table_t& first, const passive_table_t& second);

}  // namespace velkor::data
