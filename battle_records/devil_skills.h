#pragma once
// The devil-skill list for a level ("btDeviltry"): the open devil skills, sorted by their skill
// records' order, the highest devil value and the value curve over the opening ordinals.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "battle_records/mastered_skills.h"

namespace velkor::info {

struct devil_skills_t {
  explicit devil_skills_t(int32_t level);

  std::vector<skill_ref_t> skills;
  int32_t highest = 0;
  std::map<int32_t, float> curve;
};

// The list's highest value for a level, read from the tables without building the list.
int32_t devil_highest(int32_t level);

// What the gauge needs of the list for a level: its highest value and its curve, refilled in
// place from the tables at each fill so that a kept gauge never holds a stale table's values
// and its storage serves every fill.
struct devil_gauge_t {
  void fill(int32_t level);

  int32_t highest = 0;
  std::vector<std::pair<int32_t, float>> curve;  // by value

 private:
  std::vector<std::pair<int32_t, uint32_t>> ordinals_;  // each value's highest ordinal, by value
};

}  // namespace velkor::info
