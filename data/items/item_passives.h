#pragma once
// The passives an item brings: those of its kind (for equipment only when worn, or the shared
// ones when another race wears it) and those of its added abilities and mark.
#include <cstdint>

#include "data/items/item_record.h"
#include "data/passives/passive_table.h"

namespace velkor::data {

void item_passives(const item_t& item, passive_table_t& table, int32_t race, bool as_worn);
void ability_passives(const item_t& item, passive_table_t& table, int32_t race, bool as_worn);
passive_table_t build_passives(const item_t& item, int32_t race, bool as_worn);
passive_counts_t item_kind_counts(const item_t& item, int32_t kind, int32_t race, bool as_worn);
bool has_passive_0x24000014(const item_t& item);

}  // namespace velkor::data
