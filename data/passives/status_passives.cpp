/*
 * Raises status values by the kind 1 passives of a table, either a given one or one built for a
 * unit and its learned skills. One filtered walk feeds both the four-value and the single-value
 * form. The predicates at the end gather counts or sums as a side effect while a passive query
 * offers them records.
 */
#include "data/passives/status_passives.h"

#include "data/passives/passive_caches.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr int32_t kPassiveStatusBonus = 1;

template <class Visit>
void for_status_entries(const passive_table_t& table, Visit visit) {
  auto [first, last] = table.equal_range(passive_kind(kPassiveStatusBonus));
  for (auto at = first; at != last; ++at) {
    const info::passiveinf_t* record = at->second.first.record;
    // Keeps the index within the four elements of status_vector_t; the visitors index with it
    // unchecked.
    if (record == nullptr || record->value_id < 0 || record->value_id > 3) continue;
    visit(*record, static_cast<double>(at->second.second));
  }
}

// Builds into a local slot, so each call reflects the learned list it is given and nothing is
// cached. The false flag leaves out the extra unit condition passives. The slot is the table's
// only owner by the time it is moved out.
passive_table_t fresh_unit_passives(const info::unitinf_t& unit, const learned_list_t& learned) {
  shared_passive_table_t slot;
  unit_passives(slot, unit, learned, false);
  return std::move(*slot);
}

}  // namespace

status_vector_t apply_status_passives(const passive_table_t& table, const status_vector_t& status) {
  status_vector_t result = status;
  for_status_entries(table, [&](const info::passiveinf_t& record, double count) {
    const auto index = static_cast<size_t>(record.value_id);
    // With a status of 100, scale 0.25, addend 5 and count 2, the result gains 2 * (25 + 5) = 60.
    // A second such entry gains 60 again, since it reads status and not result, so entry order
    // does not compound.
    result[index] += count * (static_cast<double>(record.scale) * status[index] + static_cast<double>(record.addend));
  });
  return result;
}

// Gives the same sum as element 0 of apply_status_passives, for callers that have only that one
// value.
double apply_status_passive_0(const passive_table_t& table, double value) {
  double result = value;
  for_status_entries(table, [&](const info::passiveinf_t& record, double count) {
    if (record.value_id == 0)
      result += count * (static_cast<double>(record.scale) * value + static_cast<double>(record.addend));
  });
  return result;
}

status_vector_t status_with_unit_passives(const info::unitinf_t& unit, const learned_list_t& learned,
                                          const status_vector_t& status) {
  return apply_status_passives(fresh_unit_passives(unit, learned), status);
}

double value_with_unit_passives(const info::unitinf_t& unit, const learned_list_t& learned, double value) {
  return apply_status_passive_0(fresh_unit_passives(unit, learned), value);
}

// Works out the learned skills from level and rank, then applies the unit's passives; a unit id of
// 0 or one without a record returns the value unchanged.
double raise_by_mastered_passives(double value, int32_t unit_id, int32_t level, int32_t youriki_rank) {
  const learned_list_t learned = info::mastered_skills(unit_id, level, youriki_rank);
  if (unit_id == 0) return value;
  const info::unitinf_t* unit = info::find_unitinf(unit_id);
  return unit != nullptr ? value_with_unit_passives(*unit, learned, value) : value;
}

// The predicate holds a reference, so the map must outlive it. Returning false keeps the query
// walking to the last entry.
passive_predicate_t count_records_predicate(std::map<const info::passiveinf_t*, int32_t>& counts) {
  return [&counts](const info::passiveinf_t& record) {
    counts[&record] += 1;
    return false;
  };
}

// Adds the bare scale once per offer, so through any_entry a scale of 0.5 with count 3 adds 1.5.
// The total is not cleared first.
passive_predicate_t sum_scales_predicate(double& total) {
  return [&total](const info::passiveinf_t& record) {
    total += static_cast<double>(record.scale);
    return false;
  };
}

passive_predicate_t sum_addends_predicate(double& total) {
  return [&total](const info::passiveinf_t& record) {
    total += static_cast<double>(record.addend);
    return false;
  };
}

}  // namespace velkor::data
