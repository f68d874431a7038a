#pragma once
// The two flags every use carries: whether the user holds passive 132, and whether a confused
// user turns to a random direction before it acts.
#include "battle/logic/context/use_context.h"

namespace velkor::battle::logic {

struct use_flags_t {
  bool passive132 = false;
  bool random_direction = false;
};

// The player rolls only for a skill record (without second record) whose byte 84 bit 7 or
// byte 80 bit 6 is set; passive 26 draws on the use-chance stream with configuration real 31.
use_flags_t roll_use_flags(unit::unit_t& user, const use_context_t& context);

}  // namespace velkor::battle::logic
