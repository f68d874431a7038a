#pragma once
// The timing record of one presented action: the moments its motion fixes, in seconds from the
// start of the action's presentation, which the motion parts push later while planning and the
// timed suborders wait for.
#include <array>
#include <cstdint>
#include <memory>

#include "vlib/text/basic_string.h"

namespace velkor::battle::act {

struct timing_t {
  // The user's walk planned by a user-move part: when it starts and ends, and its motion.
  struct delay_t {
    double lead = 0.0;
    double until = 0.0;
    string_t name;
    std::int32_t kind = 0;
  };

  std::array<double, 11> moments{};
  bool step = false;
  std::shared_ptr<delay_t> delay;
};

}  // namespace velkor::battle::act
