#pragma once
// Where an attacker's passives are read: an item's own table during an item attack, else the
// unit's equipment, conditions and appended conditions.
#include <cstdint>
#include <memory>

#include "data/passives/passive_table.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

struct passive_source_t {
  std::unique_ptr<data::passive_table_t> table;
  const unit::unit_t* unit = nullptr;
};

bool has_unit_passive(const passive_source_t& source, std::int32_t kind);
// Each record of the kind with the number of times it is present, in table order.
data::passive_counts_t count_unit_passives(const passive_source_t& source, std::int32_t kind);
bool any_unit_passive(const passive_source_t& source, std::int32_t kind, const data::passive_predicate_t& predicate);

}  // namespace velkor::battle::logic
