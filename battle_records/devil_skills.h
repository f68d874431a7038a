#pragma once
// The devil-skill list for a level ("btDeviltry"): the open devil skills, sorted by their skill
// records' order, the highest devil value and the value curve over the opening ordinals.
#include <cstdint>
#include <map>
#include <vector>

#include "battle_records/mastered_skills.h"

namespace velkor::info {

struct devil_skills_t {
  explicit devil_skills_t(int32_t level);

  std::vector<skill_ref_t> skills;
  int32_t highest = 0;
  std::map<int32_t, float> curve;
};

}  // namespace velkor::info
