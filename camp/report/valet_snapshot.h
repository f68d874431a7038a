#pragma once
// A companion as a camp menu saw it before changing it: what the growth report compares with.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_records/mastered_skills.h"

namespace velkor::camp {

struct valet_snapshot_t {
  int32_t race = 0;
  int32_t level = 0;
  int32_t rank = 0;
  std::vector<info::skill_ref_t> skills;
  int32_t youkon[4] = {0, 0, 0, 0};
  // Held until the report's notice closes, or released at once when nothing grew.
  std::vector<std::shared_ptr<void>> keep_alive;

  // Level, rank, skills and youkon of the race now; `race` itself is the caller's.
  void capture(int32_t race_id);
};

}  // namespace velkor::camp
