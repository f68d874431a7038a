/*
 * Pins down the results of small numeric helpers: rounding, conversion to integers, wrapping into
 * a period, placing a point by two angles, packing colours and a size code for floats. Finite
 * results are compared exactly, apart from the rotated points, where sine and cosine leave small
 * errors. The tests share only the constants below and do not depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "vlib/math/colour.h"
#include "vlib/math/rounding.h"
#include "vlib/math/small_math.h"

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  const double cases[][2] = {
      {0.5, 0.0},  {1.5, 2.0},   {2.5, 2.0},   {3.5, 4.0},   {-0.5, 0.0}, {-1.5, -2.0},
      {-2.5, -2.0}, {2.4, 2.0},  {2.6, 3.0},   {-2.4, -2.0}, {-2.6, -3.0}, {7.0, 7.0},
      {-7.0, -7.0}, {559.8, 560.0}, {20.4, 20.0}, {1e300, 1e300},
  };
  for (const auto& c : cases) {
    // Every row goes through both overloads. Since -0.0 equals 0.0, the -0.5 row accepts a zero of
    // either sign.
    EXPECT_EQ(velkor::round_half_even(c[0]), c[1]) << c[0];
    EXPECT_EQ(velkor::round_half_even(static_cast<float>(c[0])), static_cast<float>(c[1])) << c[0];
  }
}

TEST(RoundHalfEven, NonFiniteValuesPassThrough) {
  EXPECT_TRUE(std::isnan(velkor::round_half_even(std::nan(""))));
  EXPECT_EQ(velkor::round_half_even(kInf), kInf);
  EXPECT_EQ(velkor::round_half_even(-kInf), -kInf);
  EXPECT_EQ(velkor::round_half_even(kInfF), kInfF);
}

TEST(RoundHalfEven, AddsHalfInTheOverloadsOwnPrecision) {
  // The game adds 0.5 and truncates, so these results differ from a library round-to-nearest;
  // replays depend on keeping them.
  EXPECT_EQ(velkor::round_half_even(0.49999999999999994), 1.0);
  // A double holds 16777215.5 exactly, so truncation gives the input back. The float sum is a tie
  // and goes up to 16777216.
  EXPECT_EQ(velkor::round_half_even(16777215.0), 16777215.0);
  EXPECT_EQ(velkor::round_half_even(16777215.0f), 16777216.0f);  // 16777215.5f is not a float
}

TEST(TruncateToInt32, OutOfRangeAndNaNGiveTheIndefiniteInteger) {
  constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(velkor::truncate_to_int32(-1.7), -1);
  EXPECT_EQ(velkor::truncate_to_int32(1.7), 1);
  // The fraction is cut before the range matters, so everything strictly between -2147483649 and
  // 2147483648 fits.
  EXPECT_EQ(velkor::truncate_to_int32(2147483647.9), 2147483647);
  EXPECT_EQ(velkor::truncate_to_int32(-2147483648.9), kIndefinite);  // in range: truncates to the minimum
  EXPECT_EQ(velkor::truncate_to_int32(2147483648.0), kIndefinite);
  EXPECT_EQ(velkor::truncate_to_int32(-2147483649.0), kIndefinite);
  EXPECT_EQ(velkor::truncate_to_int32(1e20), kIndefinite);
  EXPECT_EQ(velkor::truncate_to_int32(std::nan("")), kIndefinite);
  EXPECT_EQ(velkor::truncate_to_int32(-kInf), kIndefinite);
}

TEST(PeriodWrap, ValuesLandInTheHalfOpenPeriod) {
  const velkor::period_t degrees{360.0f};
  // 725 - 2 * 360 = 5 and -725 + 3 * 360 = 355. Adding 360 to -1e-8f rounds to 360.0f, which lies
  // outside the half-open period, so 0 is expected. Positive infinity is the exception that gives
  // the period itself.
  const float cases[][2] = {
      {-1.0f, 359.0f}, {-360.0f, 0.0f}, {725.0f, 5.0f}, {360.0f, 0.0f}, {0.0f, 0.0f},
      {-725.0f, 355.0f}, {-1e-8f, 0.0f}, {kInfF, 360.0f}, {-kInfF, 0.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(degrees.wrap(c[0]), c[1]) << c[0];
}

TEST(PeriodWrap, DegeneratePeriods) {
  EXPECT_TRUE(std::isnan(velkor::period_t{360.0f}.wrap(kNaNF)));
  EXPECT_TRUE(std::isnan(velkor::period_t{kNaNF}.wrap(1.0f)));
  EXPECT_EQ(velkor::period_t{0.0f}.wrap(5.0f), 0.0f);
  EXPECT_EQ(velkor::period_t{-1.0f}.wrap(5.0f), 0.0f);
  EXPECT_TRUE(std::isnan(velkor::period_t{kInfF}.wrap(5.0f)));
  EXPECT_TRUE(std::isnan(velkor::period_t{0.0f}.wrap(kNaNF)));  // NaN is checked first
}

TEST(SphericalPoint, RotatesAboutXThenY) {
  const velkor::point3_t straight = velkor::spherical_point(0.0f, 0.0f, 5.0f);
  EXPECT_EQ(straight.x, 0.0f);
  EXPECT_EQ(straight.y, 0.0f);
  EXPECT_EQ(straight.z, 5.0f);

  const velkor::point3_t origin = velkor::spherical_point(1.0f, 2.0f, 0.0f);
  EXPECT_EQ(origin.x, 0.0f);
  EXPECT_EQ(origin.y, 0.0f);
  EXPECT_EQ(origin.z, 0.0f);

  // Pitching down a quarter turn moves the point to -Y; a quarter yaw moves it to +X.
  const velkor::point3_t pitched = velkor::spherical_point(0.0f, 1.5707964f, 5.0f);
  EXPECT_NEAR(pitched.y, -5.0f, 1e-6f);
  EXPECT_NEAR(pitched.z, 0.0f, 1e-6f);
  const velkor::point3_t yawed = velkor::spherical_point(1.5707964f, 0.0f, 5.0f);
  EXPECT_NEAR(yawed.x, 5.0f, 1e-6f);
  EXPECT_NEAR(yawed.z, 0.0f, 1e-6f);

  // A negative distance puts the point on the opposite side of the origin, so y is positive here
  // although the pitch is too.
  const float yaw = 0.25f, pitch = 0.5f, distance = -3.0f;
  const velkor::point3_t p = velkor::spherical_point(yaw, pitch, distance);
  EXPECT_NEAR(p.x, distance * std::cos(pitch) * std::sin(yaw), 1e-6);
  EXPECT_NEAR(p.y, -distance * std::sin(pitch), 1e-6);
  EXPECT_NEAR(p.z, distance * std::cos(pitch) * std::cos(yaw), 1e-6);
}

TEST(ColourPacking, ChannelsAreTruncatedNotRounded) {
  // 0.5 * 255 = 127.5 becomes 0x7F and 0.25 * 255 = 63.75 becomes 0x3F. The fourth value goes to
  // the top byte.
  EXPECT_EQ(ToARGB({1.0f, 0.5f, 0.25f, 1.0f}), 0xFFFF7F3Fu);
  EXPECT_EQ(ToARGB({0.0f, 0.0f, 0.0f, 0.0f}), 0u);
  EXPECT_EQ(ToARGB({0.999f, 0.0f, 0.0f, 0.0f}), 0x00FE0000u);
}

TEST(ColourPacking, PremultiplyScalesColourByAlpha) {
  // Alpha 0x80 scales by 128/255: 0xFF gives 0x80, 0x80 gives 0x40 and 0x40 gives 0x20. Dividing
  // by 256 and truncating would turn the first into 0x7F.
  EXPECT_EQ(PremultiplyARGB(0x80FF8040u), 0x80804020u);
  EXPECT_EQ(PremultiplyARGB(0xFF123456u), 0xFF123456u);
  EXPECT_EQ(PremultiplyARGB(0x00FFFFFFu), 0u);
}

TEST(FloatSizeCode, OnlyZeroHasNoPayload) {
  EXPECT_EQ(FloatSizeCode(0.0f), 0);
  EXPECT_EQ(FloatSizeCode(-0.0f), 0);
  // The smallest positive float; it would count as zero if denormals were flushed.
  EXPECT_EQ(FloatSizeCode(1e-45f), 3);
  EXPECT_EQ(FloatSizeCode(kNaNF), 3);
}
