#pragma once
// The four forms of the weighted choice: one draw u, then the first entry with u * total <= its
// weight after the earlier weights are taken off, the last entry when the walk runs past the end.
// The forms differ in the engine and in where the total comes from. With no entry there is no
// choice: every form answers null and the caller tests it.
#include <span>

#include "battle_records/weighted_ids.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle {

template <class Value>
const Value* pick_weighted_entry(xorshift32_t& engine, std::span<const data::weighted_entry_t<Value>> entries,
                                 double total) {
  return data::pick_weighted(engine, entries, total);
}

// The total summed first, in list order.
template <class Value>
const Value* pick_weighted_range(xorshift32_t& engine,
                                 std::span<const data::weighted_entry_t<Value>> entries) {
  return data::pick_weighted(engine, entries, sum_weights(entries.begin(), entries.end()));
}

}  // namespace velkor::battle

namespace velkor {

// A table keeps its entries and their total beside them.
template <class Table>
auto pick_weighted(xorshift32_t& engine, const Table& table) {
  return data::pick_weighted(engine, std::span(table.entries), table.total);
}

template <class Table>
auto pick_weighted_xorshift64(Xorshift::xorshift_t<64>& engine, const Table& table) {
  return data::pick_weighted(engine, std::span(table.entries), table.total);
}

}  // namespace velkor
