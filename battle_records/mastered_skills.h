#pragma once
// The skills that a race or unit has mastered at a level ("btMaster").
#include <cstdint>
#include <vector>

#include "vlib/records/fld_table_records.h"

namespace velkor::info {

struct skill_ref_t {
  const masterinf_t::entry_t* entry = nullptr;
  int32_t value = 0;
  bool active = true;
};

// Entries that apply at the level (from <= level < to), or that the second value opens: an
// entry with from 32767 opens at second >= to, any other at second >= 32767.
std::vector<skill_ref_t> mastered_skills(int32_t id, int32_t level, int32_t second);

}  // namespace velkor::info
