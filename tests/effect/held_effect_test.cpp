// A holder's claim on a kept effect: a clear of the list deletes the held effect once and empties
// the claim, a kept effect that finished stays the holder's to delete, and one effect has one
// holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/effect_update.h"
#include "effect/held_effect.h"
#include "tests/effect/recording_effect.h"

namespace {

using effect_test::EffectListTest;
using effect_test::MakeEffect;
using efEffect::CHeldEffect;

TEST_F(EffectListTest, AClearDeletesAHeldEffectOnceAndEmptiesItsClaim) {
  {
    CHeldEffect held;
    held.Hold(MakeEffect("held", &log_));
    held->flags |= efEffect::kEffectKeepOnFinish;
    efEffect::ClearEffects();
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(held.Lost());
    held.Reset();  // as the holder ends what it held
    EXPECT_FALSE(held.Lost());
  }
  EXPECT_EQ(log_, (effect_test::effect_log_t{"held deleted"}));
}

TEST_F(EffectListTest, AHeldEffectThatFinishedIsTheHoldersToDelete) {
  CHeldEffect held;
  auto* effect = MakeEffect("held", &log_);
  held.Hold(effect);
  effect->flags |= efEffect::kEffectKeepOnFinish;
  effect->alive = false;
  efEffect::UpdateEffects(0.1);
  efEffect::ClearEffects();
  ASSERT_EQ(held.Get(), effect);
  EXPECT_FALSE(held.Lost());
  EXPECT_EQ(log_, (effect_test::effect_log_t{"held updated"}));
  held.Reset();
  EXPECT_EQ(log_.back(), "held deleted");
  EXPECT_EQ(held, nullptr);
}

TEST_F(EffectListTest, AnEffectHeldAgainLeavesItsFirstClaimEmpty) {
  CHeldEffect first;
  CHeldEffect second;
  auto* effect = MakeEffect("held", &log_);
  first.Hold(effect);
  second.Hold(effect);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second.Get(), effect);
  first.Hold(effect);
  EXPECT_EQ(second, nullptr);
  first.Hold(effect);  // the same effect again keeps it
  EXPECT_EQ(first.Get(), effect);
  first.Reset();
  EXPECT_EQ(log_, (effect_test::effect_log_t{"held deleted"}));
  EXPECT_EQ(efEffect::EffectSlotCount(), 1u);
  EXPECT_EQ(efEffect::EffectSlot(0), nullptr);
}

}  // namespace
