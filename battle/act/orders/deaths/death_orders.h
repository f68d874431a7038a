#pragma once
// What a unit's kind says about its death motion: whether its removal waits for the "DEAD"
// motion, and whether that wait is the motion's exact length or half a second more.
#include <cstdint>

namespace velkor::battle::act {

struct death_flags_t {
  bool wait_for_motion = false;
  bool exact_length = false;
};

// Both false for a kind the unit table does not hold.
death_flags_t death_flags_of_kind(std::int32_t kind);

}  // namespace velkor::battle::act
