// The tick count of periodic emitters: whole periods crossed by one update.
#include "effect/library/common/tick_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FxSharedTickCount, CountsThePeriodsAnUpdateCrosses) {
  struct Case {
    double elapsed, dt, period;
    uint64_t ticks;
  } cases[] = {
      {0.0, 0.0, 0.1, 0},    // a first update makes none
      {0.05, 0.05, 0.1, 0},  // below one period
      {0.25, 0.25, 0.1, 2},  // a long frame makes every batch
      {0.35, 0.1, 0.1, 1},
      {1.0, 1.0, 0.0, 0},    // a zero period has no ticks rather than endless ones
      {1.0, 1.0, -0.1, 0},
      {1.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0.1, 0.1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(efEffect::TickCount(c.elapsed, c.dt, c.period), c.ticks) << c.elapsed << " " << c.dt << " " << c.period;
  }
}

}  // namespace
