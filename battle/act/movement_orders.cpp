/*
 * Gives movement orders their shared parity value and their play step, which for move_t and
 * still_t is just the common one.
 */
#include "battle/act/movement_orders.h"

namespace velkor::battle::act {

// One value for the whole process, starting at 0; callers change it through the reference, and it
// carries over between battles.
std::int32_t& step_parity() {
  static std::int32_t parity = 0;
  return parity;
}

imm_move_t::imm_move_t(std::int32_t unit, grid_point_t cell, std::int32_t dir) : unit(unit), cell(cell), dir(dir) {
  subject = unit;
}

void move_t::play(runner_t& runner) { order_t::play(runner); }

void still_t::play(runner_t& runner) { order_t::play(runner); }

}  // namespace velkor::battle::act
