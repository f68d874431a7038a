// The next float above a value.
#include "vlib/math/next_up.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using velkor::next_float_up;

// Floats just below 1 in magnitude lie twice as close as those just above, so the step up from -1
// is half an epsilon.
TEST(NextFloatUp, StepsOneUnitInTheLastPlaceUpward) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float largest = std::numeric_limits<float>::max();
  const struct {
    float value;
    float next;
  } cases[] = {
      {1.0f, 1.0f + std::numeric_limits<float>::epsilon()},
      {-1.0f, -1.0f + std::numeric_limits<float>::epsilon() / 2},
      {0.0f, tiny},
      {-0.0f, tiny},
      {-tiny, -0.0f},
      {largest, INFINITY},
      {-INFINITY, -largest},
      {INFINITY, INFINITY},
  };
  for (const auto& c : cases) EXPECT_EQ(next_float_up(c.value), c.next) << c.value;
  // NaN compares unequal to itself, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(next_float_up(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
