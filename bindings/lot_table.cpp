/*
 * Keeps numbers with their weights and turns a draw into one of them by comparing it with running
 * sums of the weights.
 */
#include "bindings/lot_table.h"

bool lot_table_t::add(int32_t number, int32_t weight) {
  if (entries_.size() >= kMaxEntries) return false;
  entries_.push_back({number, weight});
  return true;
}

int64_t lot_table_t::total() const {
  int64_t sum = 0;
  for (const lot_entry_t& entry : entries_) sum += entry.weight;
  return sum;
}

int32_t lot_table_t::pick(uint32_t r) const {
  const int64_t sum = total();
  if (entries_.empty() || sum <= 0) return -1;
  // With weights 2, 0 and 3 the sum is 5, so r = 7 gives k = 2; the running sum goes 2, then 5,
  // and the third number is picked.
  const int64_t k = static_cast<int64_t>(r) % sum;
  int64_t running = 0;
  for (const lot_entry_t& entry : entries_) {
    if (entry.weight == 0) continue;
    running += entry.weight;
    if (k < running) return entry.number;
  }
  return -1;
}

lot_table_t& scenario_lot() {
  static lot_table_t table;
  return table;
}
