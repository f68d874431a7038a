#pragma once
// A standing wish for a motion, such as the battle view's "STAND" or "CHARGE": the requester holds
// it, the puppet watches it weakly, and the live request of highest priority plays whenever no
// direct motion runs.
#include <cstdint>

#include "puppet/implement.h"
#include "vlib/text/basic_string.h"

namespace velkor::puppet {

struct implement_t::passive_t {
  velkor::string_t name;
  std::int32_t face = -1;
  std::int32_t face_hold = 0;
  std::int32_t priority = 0;
  bool random_start = false;
  // When the motion ends it is selected again with force, and so starts over.
  bool restart = false;
};

}  // namespace velkor::puppet
