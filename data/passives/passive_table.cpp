/*
 * Fills passive tables from the passive information records and answers questions about a single
 * kind. Entries carry a count, which sum_passive_counts adds up and any_entry turns into repeated
 * offers, whereas the two has-queries look only at whether an entry exists.
 */
#include "data/passives/passive_table.h"

#include "vlib/records/info_lookups.h"

namespace velkor::data {

bool passive_kind_names_id(int32_t kind) {
  switch (kind) {
    case 2: case 3: case 22: case 23: case 32: case 50: case 55: case 56: case 62: case 63: case 95:
      return true;
    default:
      return false;
  }
}

void insert_passives_of(int32_t id, passive_table_t& table, uint32_t count) {
  // An entry with count 0 would still be found by table_has_kind and has_passive_value, though
  // any_entry would never offer it.
  if (count == 0) return;
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(id))
    table.append(passive_kind(record.kind), {passive_t{record.owner_id, record.selector, &record}, count});
}

passive_counts_t sum_passive_counts(int32_t kind, const passive_table_t& table) {
  passive_counts_t counts;
  auto [first, last] = table.equal_range(passive_kind(kind));
  // Separate entries of one record merge here: counts of 1 and 2 become 3.
  for (auto at = first; at != last; ++at) counts[at->second.first.record] += static_cast<int32_t>(at->second.second);
  return counts;
}

bool table_has_kind(int32_t kind, const passive_table_t& table) {
  return table.find(passive_kind(kind)) != table.end();
}

bool has_passive_value(int32_t kind, int32_t value, const passive_table_t& table) {
  auto [first, last] = table.equal_range(passive_kind(kind));
  for (auto at = first; at != last; ++at) {
    const info::passiveinf_t* record = at->second.first.record;
    if (record != nullptr && record->value_id == value) return true;
  }
  return false;
}

bool any_entry(int32_t kind, const passive_table_t& table, const passive_predicate_t& predicate) {
  auto [first, last] = table.equal_range(passive_kind(kind));
  for (auto at = first; at != last; ++at) {
    const info::passiveinf_t* record = at->second.first.record;
    if (record == nullptr) continue;
    // Repeating the offer lets a summing predicate weigh a record by its count without knowing the
    // count.
    for (uint32_t n = 0; n < at->second.second; ++n)
      if (predicate(*record)) return true;
  }
  return false;
}

}  // namespace velkor::data
