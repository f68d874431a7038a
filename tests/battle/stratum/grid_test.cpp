/*
 * Checks the conversions between cells, cell numbers, fractional grid points, world positions and
 * the eight directions. Cell numbers and world positions depend on a global grid size, which the
 * fixture sets to 10 by 8 for its tests; the direction tests need no size and run without it.
 * Invalid input has to stay recognisable through each conversion, as -1, the invalid point or NaN.
 */
#include "battle/stratum/grid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "tests/battle/grid_fixture.h"

namespace {

using namespace velkor::battle;
using velkor::stratum::grid_no;

constexpr std::int32_t kInvalid = kInvalidCoordinate;

class GridTest : public ::testing::Test {
 protected:
  // guard_ is a member, so it already exists when the constructor body changes the global size.
  GridTest() { set_grid_size(10, 8); }
  battle_test::GridSizeGuard guard_;
};

TEST_F(GridTest, CellNumbersTreatNegativeAndInvalidFieldsAsOutside) {
  EXPECT_EQ(to_grid_no({-1, 0}), -1);
  // Numbers count along rows of ten, x + 10 * z, so (3, 2) is 23. Without a check on each axis,
  // (10, 0) would become 10 and pass for cell (0, 1).
  EXPECT_EQ(to_grid_no({10, 0}), -1);
  EXPECT_EQ(to_grid_no({0, 8}), -1);
  EXPECT_EQ(to_grid_no(kInvalidPoint), -1);
  EXPECT_EQ(to_grid_no({9, 7}), 79);
  EXPECT_EQ(to_grid_no({3, 2}), 23);
  EXPECT_EQ(from_grid_no(static_cast<grid_no>(23)), (grid_point_t{3, 2}));
  EXPECT_EQ(from_grid_no(grid_no::outside_grid), kInvalidPoint);
  // The 80 cells are numbered 0 to 79, so 80 is the first number past the end.
  EXPECT_EQ(from_grid_no(static_cast<grid_no>(80)), kInvalidPoint);
}

TEST_F(GridTest, NoGridMeansEveryPointIsOutside) {
  set_grid_size(0, 0);
  EXPECT_EQ(to_grid_no({0, 0}), -1);
  // A number is split by the grid width, so with a width of zero it has to be rejected before any
  // division.
  EXPECT_EQ(from_grid_no(static_cast<grid_no>(0)), kInvalidPoint);
}

TEST_F(GridTest, FloatPointsRoundHalfToEvenAndKeepTheInvalidValue) {
  EXPECT_EQ(to_grid_point({2.5f, 3.5f}), (grid_point_t{2, 4}));
  EXPECT_EQ(to_grid_point({-0.5f, invalid_float_coordinate()}), (grid_point_t{0, kInvalid}));
  // 2.4 rounds to 2 and 1.5 to the even 2, giving 2 + 10 * 2 = 22.
  EXPECT_EQ(float_point_to_grid_no({2.4f, 1.5f}), 22);
  const float_point_t f = grid_point_to_float({kInvalid, 4});
  // The bits are compared because NaN never equals itself.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(f.x), 0x7FC00000u);
  EXPECT_EQ(f.z, 4.0f);
}

TEST_F(GridTest, RectangleCentresUseTheFirstAndLastCell) {
  struct Case {
    grid_rect_t rect;
    float x;
    float z;
  };
  // Right and bottom are exclusive: {2, 3, 6, 4} covers columns 2 to 5, so its centre is (2 + 5) /
  // 2 = 3.5.
  for (const Case& c : {Case{{2, 3, 3, 4}, 2.0f, 3.0f}, Case{{2, 3, 6, 4}, 3.5f, 3.0f}, Case{{0, 0, 4, 3}, 1.5f, 1.0f}}) {
    const float_point_t centre = rect_center(c.rect);
    EXPECT_EQ(centre.x, c.x);
    EXPECT_EQ(centre.z, c.z);
  }
  // The last column is right - 1, here 0x80000000, the invalid coordinate. Only x turns into NaN,
  // since each axis is worked out alone.
  const float_point_t invalid = rect_center({2, 3, static_cast<std::int32_t>(0x80000001u), 4});
  EXPECT_TRUE(std::isnan(invalid.x));
  EXPECT_EQ(invalid.z, 3.0f);
  EXPECT_TRUE(std::isnan(rect_center({kInvalid, 0, 1, 1}).x));

  const float_point_t both = rects_center({0, 0, 1, 1}, {4, 2, 5, 3});
  EXPECT_EQ(both.x, 2.0f);
  EXPECT_EQ(both.z, 1.0f);
  EXPECT_EQ(rects_center({2, 3, 6, 4}, {2, 3, 6, 4}).x, 3.5f);
}

TEST_F(GridTest, WorldSpaceCentresTheFloorAndMirrorsZ) {
  const world_point_t origin = grid_point_to_world({0, 0});
  // A cell is 5 units wide: x = (0 - 10 / 2) * 5 = -25 and, mirrored, z = (8 / 2 - 1 - 0) * 5 =
  // 15.
  EXPECT_EQ(origin.x, -25.0f);
  EXPECT_EQ(origin.y, 0.0f);
  EXPECT_EQ(origin.z, 15.0f);
  const world_point_t corner = grid_no_to_world(static_cast<grid_no>(79));
  EXPECT_EQ(corner.x, 20.0f);
  EXPECT_EQ(corner.z, -20.0f);
  EXPECT_EQ(world_axis_to_grid(15.0f, 8, true), 0.0f);
  EXPECT_EQ(world_axis_to_grid(-25.0f, 10, false), 0.0f);
  EXPECT_TRUE(std::isnan(grid_axis_to_world(invalid_float_coordinate(), 8, true)));
  // An invalid height falls back to 0 instead of spreading NaN into the position.
  EXPECT_EQ(grid_to_world({0.0f, 0.0f}, invalid_float_coordinate()).y, 0.0f);
  EXPECT_EQ(grid_to_world({0.0f, 0.0f}, 3.0f).y, 3.0f);
  // An odd size gives half-cell offsets.
  EXPECT_EQ(grid_axis_to_world(0.0f, 5, false), -12.5f);
}

TEST(GridDirectionTest, RotationWrapsAndRejectsNonDirections) {
  EXPECT_EQ(rotate_dir(7, 1), 0);
  EXPECT_EQ(rotate_dir(0, -1), 7);
  EXPECT_EQ(rotate_dir(0, -9), 7);
  EXPECT_EQ(rotate_dir(8, 0), -1);
  EXPECT_EQ(rotate_dir(-1, 1), -1);
  // 0x7FFFFFFF leaves 7 when divided by 8, so the result is (7 + 7) mod 8 = 6.
  EXPECT_EQ(rotate_dir(7, 0x7FFFFFFF), 6) << "the sum must not overflow";
  EXPECT_EQ(rotate_dir(0, static_cast<std::int32_t>(0x80000000u)), 0);
}

TEST(GridDirectionTest, StepsVectorsAndAnglesAgree) {
  EXPECT_EQ(dir_step(8), (grid_point_t{0, 0}));
  EXPECT_EQ(dir_step(0xFFFFFFFFu), (grid_point_t{0, 0}));
  EXPECT_EQ(dir_vector(3).x, 0.70710677f);
  EXPECT_EQ(dir_vector(3).z, 0.70710677f);
  EXPECT_EQ(dir_vector(9).x, 0.0f);
  EXPECT_TRUE(std::isnan(grid_vector_angle({0, 0})));
  // A zero step has no angle; the NaN must come out as -1 and not as some direction.
  EXPECT_EQ(angle_to_dir(grid_vector_angle({0, 0})), -1);
  for (std::uint32_t d = 0; d < 8; ++d) {
    EXPECT_EQ(angle_to_dir(grid_vector_angle(dir_step(d))), static_cast<std::int32_t>(d)) << d;
    EXPECT_EQ(angle_to_dir(static_cast<float>(d) * 6.2831855f / 8.0f), static_cast<std::int32_t>(d)) << d;
  }
}

TEST(GridDirectionTest, SectorBoundariesGoToTheEvenDirection) {
  const float pi = std::numbers::pi_v<float>;
  // Directions lie pi / 4 apart, so pi / 8 is 0.5 of a step and 3 * pi / 8 is 1.5; rounding halves
  // to even gives 0 and 2.
  EXPECT_EQ(angle_to_dir(pi / 8.0f), 0);
  EXPECT_EQ(angle_to_dir(3.0f * pi / 8.0f), 2);
  EXPECT_EQ(angle_to_dir(-0.1f), 0);
  // Just below a full turn the quotient rounds to 8, which has to wrap to 0.
  EXPECT_EQ(angle_to_dir(std::nextafter(6.2831855f, 0.0f)), 0);
  // World direction 0 points toward positive world z.
  EXPECT_EQ(angle_to_dir(world_vector_angle({0.0f, 0.0f, 1.0f})), 0);
  EXPECT_EQ(angle_to_dir(world_vector_angle({1.0f, 0.0f, 0.0f})), 2);
  EXPECT_TRUE(std::isnan(world_vector_angle({0.0f, 5.0f, 0.0f})));
}

}  // namespace
