// The sound-lowering requests: each group plays at the smallest factor of its live requests.
#include <gtest/gtest.h>

#include <cmath>

#include "device/sound/volume_duck.h"

namespace {

using velkor::sound::duck_factor;
using velkor::sound::duck_group_t;

// Requests are kept per group for the whole process, so the inner block matters: leaving it
// destroys the three handles and brings both groups back to 1.
TEST(VolumeDuck, EachGroupTakesItsSmallestLiveFactorClamped) {
  EXPECT_EQ(velkor::sound::add_duck(std::nan(""), duck_group_t::music), 0) << "no request for no factor";
  {
    velkor::sound::volume_duck_t music(0.5, duck_group_t::music);
    // The smallest factor wins, so 2.0 beside 0.5 leaves the music at 0.5 until this handle is
    // lowered.
    velkor::sound::volume_duck_t lower(2.0, duck_group_t::music);
    velkor::sound::volume_duck_t others(-1.0, duck_group_t::others);
    EXPECT_EQ(duck_factor(duck_group_t::music), 0.5);
    EXPECT_EQ(duck_factor(duck_group_t::others), 0.0) << "clamped to 0";
    lower.set(0.25);
    EXPECT_EQ(duck_factor(duck_group_t::music), 0.25);
    lower.set(std::nan(""));
    EXPECT_EQ(duck_factor(duck_group_t::music), 0.25) << "a not-a-number factor changes nothing";
    others.set(3.0);
    // Clamping happens when the group's factor is worked out, not in the handle.
    EXPECT_EQ(others.factor(), 3.0) << "the handle keeps what it was given";
    EXPECT_EQ(duck_factor(duck_group_t::others), 1.0);
  }
  EXPECT_EQ(duck_factor(duck_group_t::music), 1.0) << "removed with their owners";
  EXPECT_EQ(duck_factor(duck_group_t::others), 1.0);
}

TEST(VolumeDuck, IdsAreNeverZeroAndUnknownIdsAreIgnored) {
  const std::int32_t first = velkor::sound::add_duck(0.5, duck_group_t::others);
  const std::int32_t second = velkor::sound::add_duck(0.5, duck_group_t::others);
  EXPECT_NE(first, 0);
  EXPECT_NE(second, first);
  // Id 0 stands for no request. Had this been taken as a real one, the group would drop to 0.
  velkor::sound::set_duck(0, 0.0);
  velkor::sound::remove_duck(0);
  EXPECT_EQ(duck_factor(duck_group_t::others), 0.5);
  // Removed by hand, since plain ids have no owner to do it.
  velkor::sound::remove_duck(first);
  velkor::sound::remove_duck(second);
  EXPECT_EQ(duck_factor(duck_group_t::others), 1.0);
}

}  // namespace
