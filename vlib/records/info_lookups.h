#pragma once
// Lookups of records by key in the ascending record tables, and the clamped interpolation
// that their users apply beside them.
#include <cstdint>
#include <span>
#include <utility>

#include "vlib/records/fld_table_list.h"

namespace velkor {

// The first record whose key is not below `key` (a lower bound over ascending keys).
template <class Record, class Key>
Record* lower_bound_by_key(std::span<Record> records, Key key) {
  Record* first = records.data();
  std::size_t count = records.size();
  while (count > 0) {
    const std::size_t half = count / 2;
    Record* middle = first + half;
    if (Record::key_of(*middle) < key) {
      first = middle + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

// The record of the table with exactly this key, or null; loads the table on first use.
template <class Record, class Key>
const Record* find_by_key(Key key) {
  std::span<Record> records = fld_table<Record>().records();
  Record* found = lower_bound_by_key(records, key);
  if (found == records.data() + records.size() || Record::key_of(*found) != key) return nullptr;
  return found;
}

// The records whose key equals `key`, in table order (empty when none).
template <class Record, class Key>
std::span<const Record> equal_range_by_key(Key key) {
  std::span<Record> records = fld_table<Record>().records();
  Record* first = lower_bound_by_key(records, key);
  Record* last = first;
  Record* const end = records.data() + records.size();
  while (last != end && Record::key_of(*last) == key) ++last;
  return {first, last};
}

// y0 + (y1 - y0) * t with t = (x - x0) / (x1 - x0), clamped between y0 and y1; t = 1 when
// x0 = x1.
double lerp_clamped(double x, double x0, double x1, double y0, double y1);

const imageinf_t* find_imageinf(int32_t key);

}  // namespace velkor

// The floor lookup lives beside the floor table's post-load step, in the battle records.
namespace velkor::info {

const conditioninf_t* find_conditioninf(int32_t key);
const growinf_t* find_growinf(int32_t key);
const unitinf_t* find_unitinf(int32_t key);
const skillinf_t* find_skillinf(int32_t key);
const masterinf_t* find_masterinf(int32_t key);
// The capture record of a race ("btCapture").
const captureinf_t* find_captureinf(int32_t race);
// The key of the race-number table is (race << 32) | kind.
const racenoinf_t* find_racenoinf(uint32_t kind, int32_t race);
std::span<const skillinf_t> equal_range_skillinf(int32_t key);
std::span<const passiveinf_t> equal_range_passiveinf(int32_t owner_id);

}  // namespace velkor::info
