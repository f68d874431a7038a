#include "battle/act/movement_orders.h"

#include <cmath>

namespace velkor::battle::act {

std::int32_t& step_parity() {
  static std::int32_t parity = 0;
  return parity;
}

imm_move_t::imm_move_t(std::int32_t unit, grid_point_t cell, std::int32_t dir) : unit(unit), cell(cell), dir(dir) {
  subject = unit;
}

double move_t::step_seconds() const {
  const double root2 = std::sqrt(2.0);
  const bool diagonal = (dir & 1) != 0;
  std::int32_t& parity = step_parity();
  double seconds;
  if (!std::isnan(duration)) {
    seconds = diagonal ? duration / root2 : duration;
  } else {
    seconds = 0.25;
    // A follower's step keeps in time with the pacing step of the other kind.
    if (sets_pace == 0 && parity != 0 && (parity > 0) != diagonal) seconds = diagonal ? 0.25 / root2 : 0.25 * root2;
    if (speed == 1) seconds *= 0.49;
    if (speed == 2) seconds *= 0.3233333333333333;
  }
  if (sets_pace != 0) {
    parity = diagonal ? 1 : -1;
  } else {
    seconds *= 0.9999;
  }
  return seconds;
}

void move_t::play(runner_t& runner) { order_t::play(runner); }

void still_t::play(runner_t& runner) { order_t::play(runner); }

}  // namespace velkor::battle::act
