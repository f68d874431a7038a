#pragma once
// The condition map of a unit or of the player: current conditions keyed by the passive kind
// of the record that grants them, with their remaining time.
#include <cstdint>

#include "data/passive_table.h"

namespace velkor::data {

struct condition_entry_t {
  int32_t condition_id = 0;
  int32_t selector = 0;                          // the granting passive record's selector
  const info::passiveinf_t* source = nullptr;    // the granting record; its first word is its id
  const info::conditioninf_t* record = nullptr;  // the condition's own record
  double remaining = 0.0;
};

using condition_map_t = unordered_multimap_ex<info::passive, condition_entry_t>;

}  // namespace velkor::data
