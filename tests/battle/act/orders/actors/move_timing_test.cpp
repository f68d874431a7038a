/*
 * Checks the arithmetic for the length of one step and of a run in place, without playing any
 * order. A step's time depends on its own fields and on a parity shared through step_parity(): a
 * pacing step writes it, and a later step that does not pace reads it. Each row therefore sets the
 * parity first and checks it again after the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "battle/act/orders/actors/movement_orders.h"

namespace {

using velkor::battle::act::move_t;
using velkor::battle::act::step_parity;

double StepSeconds(std::int32_t dir, double duration, bool pacing, std::int32_t speed) {
  move_t move;
  move.dir = dir;
  move.duration = duration;
  move.sets_pace = pacing ? 1 : 0;
  move.speed = speed;
  return move.step_seconds();
}

TEST(MoveTiming, StepTimeByDurationKindSpeedAndParity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Diagonals are the odd directions. After a pacing diagonal, a straight step takes 0.25 * 1.4142
  // * 0.9999, about 0.3535 s.
  const double r2 = std::sqrt(2.0);
  struct case_t {
    std::int32_t parity_before;
    std::int32_t dir;
    double duration;
    bool pacing;
    std::int32_t speed;
    double seconds;
    std::int32_t parity_after;
  } cases[] = {
      {0, 1, 0.3, true, 0, 0.3 / r2, 1},               // a diagonal with its own duration
      {0, 2, 0.3, true, 2, 0.3, -1},                   // the speed leaves a given duration alone
      {-1, 3, 0.3, false, 0, 0.3 / r2 * 0.9999, -1},
      {0, 4, nan, true, 0, 0.25, -1},                  // pacing: plain 0.25 s
      {1, 4, nan, true, 1, 0.25 * 0.49, -1},           // pacing never follows the parity
      {-1, 5, nan, true, 2, 0.25 * 0.3233333333333333, 1},
      {1, 2, nan, false, 0, 0.25 * r2 * 0.9999, 1},    // straight after a pacing diagonal
      {1, 2, nan, false, 1, 0.25 * r2 * 0.49 * 0.9999, 1},
      {-1, 7, nan, false, 0, 0.25 / r2 * 0.9999, -1},  // diagonal after a pacing straight step
      {1, 7, nan, false, 0, 0.25 * 0.9999, 1},         // same kind as the pace
      {-1, 0, nan, false, 0, 0.25 * 0.9999, -1},
      {0, 3, nan, false, 0, 0.25 * 0.9999, 0},         // no pace yet
  };
  for (const case_t& c : cases) {
    step_parity() = c.parity_before;
    const double seconds = StepSeconds(c.dir, c.duration, c.pacing, c.speed);
    // The loop variable is a reference into the array, so the pointer difference gives the row
    // number.
    const int row = static_cast<int>(&c - cases);
    EXPECT_DOUBLE_EQ(seconds, c.seconds) << "row " << row;
    EXPECT_EQ(step_parity(), c.parity_after) << "row " << row;
  }
  // The parity outlives this test, so it goes back to "no pace yet".
  step_parity() = 0;
}

// Half the length is raised to at least 0.375 and then capped at the full length: 0.6 gives 0.375,
// but 0.3 stays 0.3.
TEST(MoveTiming, StillRunsHalfItsRun2LengthWithinBounds) {
  struct case_t {
    double run2, seconds;
  } cases[] = {{0.0, 0.0}, {0.3, 0.3}, {0.6, 0.375}, {0.75, 0.375}, {1.0, 0.5}, {2.4, 1.2}};
  for (const case_t& c : cases) EXPECT_DOUBLE_EQ(velkor::battle::act::still_run_seconds(c.run2), c.seconds) << c.run2;
}

}  // namespace
