/*
 * Checks how the bounded random reals use the shared generator: the fixture seeds it with fixed
 * words, so a raw draw after a call shows how many outputs that call took.
 */
#include <gtest/gtest.h>

#include "vlib/random/random_between.h"
#include "vlib/random/random_engine.h"

namespace {

class RandomBetweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = velkor::global_random_engine();
    velkor::seed_global_random_engine({123456789u, 362436069u, 521288629u, 88675123u});
  }
  void TearDown() override { velkor::global_random_engine() = saved_; }
  // The generator as it stood before the test, put back afterwards so that later tests see no
  // change.
  velkor::Xorshift::xorshift128_t saved_;
};

// Draws 3701687786 then 458299110: r = (d0 + d1 * 2^32) / 2^64, worked out independently.
TEST_F(RandomBetweenTest, ReversedBoundsDrawFromTheOrderedRangeWithTwoDraws) {
  EXPECT_DOUBLE_EQ(velkor::RandomBetween(3.0, 1.0), 1.213412153935929);
  EXPECT_EQ(velkor::random_u32(), 2500872618u);  // exactly two draws were used
}

TEST_F(RandomBetweenTest, EqualBoundsReturnTheBoundWithoutDrawing) {
  EXPECT_EQ(velkor::RandomBetween(2.0, 2.0), 2.0);
  EXPECT_EQ(velkor::RandomReal53(5.0, 5.0), 5.0);
  // Seeds again so that the raw draw below must be the first output if nothing was drawn.
  velkor::seed_global_random_engine({123456789u, 362436069u, 521288629u, 88675123u});
  EXPECT_EQ(velkor::RandomBetween(2.0, 2.0), 2.0);
  EXPECT_EQ(velkor::random_u32(), 3701687786u);
}

}  // namespace
