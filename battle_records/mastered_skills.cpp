/*
 * Collects the skill entries of one record that a level or a second value opens, in the record's
 * order.
 */
#include "battle_records/mastered_skills.h"

#include "vlib/records/info_lookups.h"

namespace velkor::info {

std::vector<skill_ref_t> mastered_skills(int32_t id, int32_t level, int32_t second) {
  std::vector<skill_ref_t> skills;
  if (id == 0) return skills;
  skills.reserve(10);
  const masterinf_t* record = find_masterinf(id);
  if (record == nullptr) return skills;
  for (const masterinf_t::entry_t& entry : record->entries) {
    if (entry.skill_id == 0) continue;
    // An entry {from 32767, to 5} cannot match by level, so its `to` serves as the bound for
    // `second`: 5 opens it.
    const int32_t opens_at = entry.from == 32767 ? entry.to : 32767;
    if ((entry.from <= level && level < entry.to) || second >= opens_at) skills.push_back({&entry, 0, true});
  }
  return skills;
}

}  // namespace velkor::info
