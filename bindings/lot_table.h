#pragma once
// The scenario's weighted lot: numbers entered with a weight, one drawn in proportion to it.
// It lives for the process and is not saved.
#include <cstdint>
#include <vector>

struct lot_entry_t {
  int32_t number;
  int32_t weight;
};

class lot_table_t {
 public:
  void clear() { entries_.clear(); }
  // False (nothing entered) once the table is full: a script looping over _setlot must not
  // exhaust memory.
  bool add(int32_t number, int32_t weight);
  // The sum of the weights in 64 bits, so that large weights cannot wrap.
  int64_t total() const;
  // The number the draw r falls on, walking the entries in order; -1 when the table is empty,
  // its total is not above 0 or no entry takes the draw.
  int32_t pick(uint32_t r) const;

  static constexpr size_t kMaxEntries = 65536;

 private:
  std::vector<lot_entry_t> entries_;
};

lot_table_t& scenario_lot();
