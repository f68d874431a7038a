// Clearing the effect list also deletes the effects that destructors list while it is cleared,
// wherever the freed slot they take lies.
#include <gtest/gtest.h>

#include <string>

#include "effect/effect_list.h"
#include "tests/effect/recording_effect.h"

namespace {

using effect_test::effect_log_t;
using effect_test::MakeEffect;

// An effect whose end starts a follow-up effect, as an effect that restores the field on its
// way out does.
class HandsOverOnDelete : public effect_test::RecordingEffect {
 public:
  using RecordingEffect::RecordingEffect;
  ~HandsOverOnDelete() override { MakeEffect("follow-up", followUpLog); }

  effect_log_t* followUpLog = nullptr;
};

using EffectListClear = effect_test::EffectListTest;

TEST_F(EffectListClear, EffectsListedByDestructorsDuringTheClearAreDeletedToo) {
  MakeEffect("first", &log_);
  MakeEffect("second", &log_);
  auto* last = new HandsOverOnDelete("last", &log_);
  last->followUpLog = &log_;
  efEffect::ClearEffects();
  EXPECT_EQ(efEffect::EffectSlotCount(), 0u);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "follow-up deleted");
}

}  // namespace
