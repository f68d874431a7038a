#pragma once
// A family's arms register once into a table and are refused the second time (the refusals'
// log lines kept out of the test output).
#include <gtest/gtest.h>

#include "effect/dispatch/effect_arm_table.h"

namespace fx_test {

inline ::testing::AssertionResult RegistersOnce(bool (*registerArms)(efEffect::CEffectArmTable&),
                                                efEffect::CEffectArmTable& arms) {
  if (!registerArms(arms)) return ::testing::AssertionFailure() << "an id was refused at the first registration";
  ::testing::internal::CaptureStderr();
  const bool again = registerArms(arms);
  ::testing::internal::GetCapturedStderr();
  if (again) return ::testing::AssertionFailure() << "the second registration was taken";
  return ::testing::AssertionSuccess();
}

}  // namespace fx_test
