/*
 * Counts how often each passive record of one kind is present, merging equipment, conditions and
 * appended conditions into one tally. Entries are kept sorted by record address with one entry per
 * record. They live in a fixed inline array until it is full, then in a vector, and `size_` counts
 * them in either place.
 */
#include "battle/logic/passives/passive_tally.h"

#include <algorithm>

#include "battle/logic/passives/passive_source.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {
namespace {

void tally_table(passive_tally_t& tally, const data::passive_table_t& table, std::int32_t kind) {
  auto [first, last] = table.equal_range(data::passive_kind(kind));
  for (auto at = first; at != last; ++at)
    tally.add(at->second.first.record, static_cast<std::int32_t>(at->second.second));
}

// Each entry with a source counts once; entries without one are skipped.
void tally_conditions(passive_tally_t& tally, const data::condition_map_t& conditions, std::int32_t kind) {
  auto [first, last] = conditions.equal_range(data::passive_kind(kind));
  for (auto at = first; at != last; ++at)
    if (at->second.source != nullptr) tally.add(at->second.source, 1);
}

}  // namespace

void passive_tally_t::add(const info::passiveinf_t* record, std::int32_t count) {
  entry_t* first = spilled_.empty() ? inline_.data() : spilled_.data();
  entry_t* last = first + size_;
  // `std::less` gives a total order even for pointers into unrelated objects, which the plain
  // operator does not promise.
  entry_t* at = std::lower_bound(first, last, record, [](const entry_t& entry, const info::passiveinf_t* key) {
    return std::less<const info::passiveinf_t*>()(entry.first, key);
  });
  // A known record only gains count, 2 and 1 becoming 3, and never causes a spill even when the
  // array is full.
  if (at != last && at->first == record) {
    at->second += count;
    return;
  }
  // The position is kept as an index because `at` points into the inline array and would not fit
  // the vector after a spill.
  const auto index = static_cast<std::size_t>(at - first);
  if (spilled_.empty() && size_ == kInline) spilled_.assign(inline_.begin(), inline_.end());
  if (!spilled_.empty()) {
    spilled_.insert(spilled_.begin() + static_cast<std::ptrdiff_t>(index), entry_t{record, count});
  } else {
    // Shifting from the back keeps overlapping entries intact. With three entries and index 1,
    // entries 2 and 1 move to slots 3 and 2, freeing slot 1.
    std::move_backward(inline_.begin() + static_cast<std::ptrdiff_t>(index),
                       inline_.begin() + static_cast<std::ptrdiff_t>(size_),
                       inline_.begin() + static_cast<std::ptrdiff_t>(size_ + 1));
    inline_[index] = {record, count};
  }
  ++size_;
}

passive_tally_t tally_unit_passives(const unit::unit_t& unit, std::int32_t kind) {
  passive_tally_t tally;
  const data::condition_map_t* conditions = unit.get_conditions();
  if (conditions == nullptr) {
    // Without a map of its own a unit's conditions come from elsewhere: the unit knows where.
    for (const auto& [record, count] : unit.collect_passives(kind)) tally.add(record, count);
    return tally;
  }
  // The passive table may be null, in which case only the conditions count.
  if (const data::shared_passive_table_t table = unit.get_passive_table()) tally_table(tally, *table, kind);
  tally_conditions(tally, *conditions, kind);
  if (const auto appended = unit.get_append_conditions()) tally_conditions(tally, *appended, kind);
  return tally;
}

// An item's table replaces the unit's passives entirely; the two are never added together.
passive_tally_t tally_source_passives(const passive_source_t& source, std::int32_t kind) {
  if (source.table) {
    passive_tally_t tally;
    tally_table(tally, *source.table, kind);
    return tally;
  }
  if (source.unit == nullptr) return {};
  return tally_unit_passives(*source.unit, kind);
}

}  // namespace velkor::battle::logic
