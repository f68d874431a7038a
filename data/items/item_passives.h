#pragma once
// The passives an item brings: those of its kind (for equipment only when worn, or the shared
// ones when another race wears it) and those of its added abilities and mark.
#include <cstdint>
#include <type_traits>

#include "data/items/item_record.h"
#include "data/passives/passive_table.h"

namespace velkor::data {

void item_passives(const item_t& item, passive_table_t& table, int32_t race, bool as_worn);
void ability_passives(const item_t& item, passive_table_t& table, int32_t race, bool as_worn);
passive_table_t build_passives(const item_t& item, int32_t race, bool as_worn);
// Offers the records of one kind that build_passives would hold, in the table's order of that
// kind, each with its count, without building the table.
using passive_visit_t = void (*)(void* context, const info::passiveinf_t& record, uint32_t count);
void for_each_item_passive(const item_t& item, int32_t race, bool as_worn, int32_t kind, passive_visit_t visit,
                           void* context);
template <class Visit>
void for_each_item_passive(const item_t& item, int32_t race, bool as_worn, int32_t kind, Visit&& visit) {
  for_each_item_passive(
      item, race, as_worn, kind,
      [](void* context, const info::passiveinf_t& record, uint32_t count) {
        (*static_cast<std::remove_reference_t<Visit>*>(context))(record, count);
      },
      &visit);
}
passive_counts_t item_kind_counts(const item_t& item, int32_t kind, int32_t race, bool as_worn);
bool has_passive_0x24000014(const item_t& item);

}  // namespace velkor::data
