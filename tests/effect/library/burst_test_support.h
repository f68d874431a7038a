#pragma once
// A fixture for the burst tests: an empty effect list before and after, what was made, and a
// particle's values at a chosen time.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/billboard.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/recording_effect.h"

namespace fx_test {

class BurstTest : public ::testing::Test {
 protected:
  void SetUp() override { effect_test::ResetEffectEngine(); }
  void TearDown() override { effect_test::ResetEffectEngine(); }

  // The billboards made so far, layer by layer in slot order.
  static std::vector<CBillboard*> Made() { return CollectMade().billboards; }

  // The billboard's values at `elapsed`, as its manager would leave them.
  static void RunTo(CBillboard& billboard, double elapsed) {
    billboard.elapsed = elapsed;
    billboard.Update(0.0);
  }
};

}  // namespace fx_test
