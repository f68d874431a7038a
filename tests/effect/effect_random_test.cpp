// The effects' random values from a fixed seed of the global engine: the draws they take, in
// their order, and the ranges they keep to.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/effect_random.h"

namespace {

using namespace efEffect;

// The fixture seeds the global engine and keeps a copy in the same state. The copy predicts each
// draw, and comparing the next draw of both shows how many the code under test has taken.
class EffectRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state is saved before seeding and put back in TearDown, so these tests do not change the
    // random sequence other tests see.
    saved_ = velkor::global_random_engine();
    velkor::seed_global_random_engine({123456789u, 362436069u, 521288629u, 88675123u});
    expected_ = velkor::global_random_engine();
  }
  void TearDown() override { velkor::global_random_engine() = saved_; }

  // The next draws of a copy of the engine as the test seeded it.
  uint32_t NextDraw() { return expected_.next(); }

  velkor::Xorshift::xorshift128_t saved_;
  velkor::Xorshift::xorshift128_t expected_;
};

}  // namespace

TEST_F(EffectRandomTest, ARealTakesTheFirstDrawAsItsLowWord) {
  const double d0 = NextDraw();
  const double d1 = NextDraw();
  // The two draws form a 64-bit number that is divided by 2^64. If both are at their maximum, the
  // sum rounds up to 2^64 as a double and r is exactly 1, so the upper bound can be reached.
  const double r = (d0 + d1 * 4294967296.0) / 18446744073709551616.0;
  EXPECT_EQ(RandomReal53(-2.0, 6.0), -2.0 + 8.0 * r);
  EXPECT_EQ(velkor::random_u32(), NextDraw()) << "two draws, no more";
}

TEST_F(EffectRandomTest, AnEmptyRangeAlwaysGivesItsBoundAndStillDraws) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RandomReal53(5.0, 5.0), 5.0);
  // Four calls at two draws each move the copy on by eight.
  for (int i = 0; i < 8; ++i) NextDraw();
  EXPECT_EQ(velkor::random_u32(), NextDraw());
}

TEST_F(EffectRandomTest, RandomUnitStaysInsideZeroToOne) {
  for (int i = 0; i < 1000; ++i) {
    const double u = RandomUnit();
    ASSERT_GE(u, 0.0);
    ASSERT_LE(u, 1.0);
  }
}

TEST_F(EffectRandomTest, AUnitVectorTakesItsFirstAngleUpwardsAndHasLengthOne) {
  // The largest draw rounds to 2^32 as a float and would give 1. The factor just below 1 keeps the
  // angle short of a full turn.
  const float a = static_cast<float>(NextDraw()) / 4294967296.0f * 0.99999994f * 6.2831855f;
  const float b = static_cast<float>(NextDraw()) / 4294967296.0f * 0.99999994f * 6.2831855f;
  const D3DXVECTOR3 v = RandomUnitVector();
  EXPECT_EQ(v.y, std::sin(a));
  EXPECT_EQ(v.x, std::cos(a) * std::cos(b));
  EXPECT_EQ(v.z, std::cos(a) * std::sin(b));
  for (int i = 0; i < 100; ++i) {
    const D3DXVECTOR3 w = RandomUnitVector();
    EXPECT_NEAR(w.x * w.x + w.y * w.y + w.z * w.z, 1.0f, 1e-6f);
  }
}

TEST_F(EffectRandomTest, TheAngleRangeStaysBelowAFullTurn) {
  EXPECT_LT(kEffectAngleRange.hi * 6.2831855f, 6.2831855f);
  EXPECT_EQ(kEffectAmountRange.hi, 1.0f);
}
