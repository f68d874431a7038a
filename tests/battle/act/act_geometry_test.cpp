/*
 * Checks the battle grid's geometry and random helpers against small tables worked out by hand.
 * Areas are half-open: their upper x and z lie just past the last cell, which both the distance
 * and the overlap cases depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "battle/core/random_between.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/grid_distance.h"
#include "battle/stratum/rect_intersects.h"

namespace {

using velkor::battle::grid_rect_t;

// Directions count in eighths from 0 at -z through 2 at +x, and a zero or NaN vector gives -1.
// Each covers 22.5 degrees to either side: (0.3, -1) is about 17 degrees off and stays 0, while
// (0.5, -1) is about 27 degrees off and becomes 1.
TEST(ActHelpersGeometry, DirectionOfAVector) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct case_t {
    float x, z;
    std::int32_t dir;
  } cases[] = {
      {0.0f, 0.0f, -1}, {nan, 1.0f, -1},  {0.0f, -1.0f, 0}, {1.0f, -1.0f, 1}, {1.0f, 0.0f, 2},
      {1.0f, 1.0f, 3},  {0.0f, 1.0f, 4},  {-1.0f, 1.0f, 5}, {-1.0f, 0.0f, 6}, {-1.0f, -1.0f, 7},
      {0.3f, -1.0f, 0},   {0.5f, -1.0f, 1},  {2.0f, 9.0f, 4},
  };
  for (const case_t& c : cases) EXPECT_EQ(velkor::battle::direction_of(c.x, c.z), c.dir) << c.x << "," << c.z;
}

// The area's last cell is 4,4. From 5,7 that is 1 across and 3 down, so 3 by the larger step and 4
// by the sum.
TEST(ActHelpersGeometry, CornerDistancesToAnArea) {
  const grid_rect_t two{3, 3, 5, 5};
  struct case_t {
    velkor::battle::grid_point_t point;
    std::int32_t king, taxi;
  } cases[] = {
      {{3, 3}, 0, 0}, {{4, 4}, 0, 0}, {{6, 3}, 2, 2}, {{0, 0}, 3, 6}, {{5, 7}, 3, 4},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(velkor::battle::chebyshev_distance(c.point, two), c.king) << c.point.x << "," << c.point.z;
    EXPECT_EQ(velkor::battle::manhattan_distance(c.point, two), c.taxi) << c.point.x << "," << c.point.z;
  }
}

TEST(ActHelpersGeometry, RectanglesIntersectOnlyWhenTheyShareACell) {
  const grid_rect_t a{0, 0, 2, 2};
  EXPECT_TRUE(velkor::battle::rect_intersects(a, {1, 1, 3, 3}));
  EXPECT_TRUE(velkor::battle::rect_intersects(a, a));
  EXPECT_FALSE(velkor::battle::rect_intersects(a, {2, 0, 4, 2})) << "touching along an edge";
  EXPECT_FALSE(velkor::battle::rect_intersects(a, {0, 2, 2, 4}));
  EXPECT_FALSE(velkor::battle::rect_intersects(a, {2, 2, 3, 3})) << "touching at a corner";
}

TEST(ActHelpersGeometry, RandomBetweenIncludesBothBoundsInEitherOrder) {
  EXPECT_EQ(velkor::battle::random_between(4, 4), 4);
  std::set<std::int32_t> seen;
  for (int i = 0; i < 400; ++i) {
    const std::int32_t value = velkor::battle::random_between(5, 2);
    ASSERT_GE(value, 2);
    ASSERT_LE(value, 5);
    seen.insert(value);
  }
  EXPECT_EQ(seen, (std::set<std::int32_t>{2, 3, 4, 5}));
  // This span holds 2^32 values, one more than an unsigned 32-bit number can express, so a width
  // kept in 32 bits would wrap to zero.
  const std::int32_t wide = velkor::battle::random_between(INT32_MAX, INT32_MIN);
  EXPECT_TRUE(wide >= INT32_MIN && wide <= INT32_MAX);
}

}  // namespace
