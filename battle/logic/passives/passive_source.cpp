/*
 * Answers passive queries from one of two places. A table in the source takes precedence even when
 * it lacks the kind, and the unit is asked only when there is no table. With neither, the answer
 * is false or an empty count.
 */
#include "battle/logic/passives/passive_source.h"

#include "battle/unit/object.h"

namespace velkor::battle::logic {

bool has_unit_passive(const passive_source_t& source, std::int32_t kind) {
  if (source.table) return data::table_has_kind(kind, *source.table);
  return source.unit != nullptr && source.unit->has_passive(kind);
}

data::passive_counts_t count_unit_passives(const passive_source_t& source, std::int32_t kind) {
  if (source.table) return data::sum_passive_counts(kind, *source.table);
  if (source.unit == nullptr) return {};
  return source.unit->collect_passives(kind);
}

bool any_unit_passive(const passive_source_t& source, std::int32_t kind, const data::passive_predicate_t& predicate) {
  if (source.table) return data::any_entry(kind, *source.table, predicate);
  return source.unit != nullptr && source.unit->each_passive(kind, predicate);
}

}  // namespace velkor::battle::logic
