#pragma once
// A fixture for the bolt tests: an empty effect list and a fixed seed of the global engine, with
// a copy of the engine that hands out the words the effects are expected to draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/effect/recording_effect.h"
#include "vlib/random/random_engine.h"

namespace lightning_test {

class SeededEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    effect_test::ResetEffectEngine();
    saved_ = velkor::global_random_engine();
    velkor::seed_global_random_engine({123456789u, 362436069u, 521288629u, 88675123u});
    expected_ = velkor::global_random_engine();
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    velkor::global_random_engine() = saved_;
  }

  uint32_t NextWord() { return expected_.next(); }
  // An amount in [0, 1] of the next word.
  float NextAmount() { return static_cast<float>(NextWord()) / 4294967296.0f; }
  // An angle below 2 pi of the next word.
  float NextAngle() { return static_cast<float>(NextWord()) / 4294967296.0f * 0.99999994f * 6.2831855f; }
  D3DXVECTOR3 NextDirection() {
    const float a = NextAngle();
    const float b = NextAngle();
    return D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
  }
  double NextReal53() {
    const double d0 = NextWord();
    const double d1 = NextWord();
    return (d0 + d1 * 4294967296.0) / 18446744073709551616.0;
  }
  // The engine has drawn exactly the words handed out so far.
  void ExpectNoFurtherDraws() { EXPECT_EQ(velkor::random_u32(), NextWord()) << "no more draws than expected"; }

  velkor::Xorshift::xorshift128_t saved_;
  velkor::Xorshift::xorshift128_t expected_;
};

inline void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace lightning_test
