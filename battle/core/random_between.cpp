/*
 * Puts two bounds in order before drawing between them; equal bounds return without a draw.
 */
#include "battle/core/random_between.h"

#include <algorithm>

#include "vlib/random/random_engine.h"

namespace velkor::battle {

std::int32_t random_between(std::int32_t a, std::int32_t b) {
  if (a == b) return a;
  return draw_uniform_int({std::min(a, b), std::max(a, b)});
}

}  // namespace velkor::battle
