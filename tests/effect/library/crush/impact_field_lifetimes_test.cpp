// Every arm of the fatal hits, crush fields, crush storm, ice and thunder fields, energy bursts,
// blue slash flurries and the lime bomb runs to its end: after 6.5 s of frames the effect
// list is empty again (nothing left waiting for ever, nothing freed twice).
#include <gtest/gtest.h>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;

class FxImpactFieldLifetimes : public effect_census::EffectLibraryDeviceTest {};

size_t ListedCount() {
  size_t count = 0;
  for (size_t i = 0; i < EffectSlotCount(); ++i) count += EffectSlot(i) != nullptr ? 1 : 0;
  return count;
}

TEST_F(FxImpactFieldLifetimes, EveryArmEndsWithinSixAndAHalfSeconds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const int32_t ids[] = {48,  50,  51,  52,  53,  54,  55,  56,  87,  88,  211, 330, 380, 381, 387, 394,
                         409, 410, 411, 412, 413, 414, 456, 457, 492, 545, 566, 582, 602, 632, 721};
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    const size_t managers = ListedCount();
    SEffectRequest request;
    request.id = id;
    request.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(2.0f);
    DispatchEffect(&request, arms);
    EXPECT_GT(ListedCount(), managers);
    effect_census::RunFrames(195, 1.0 / 30.0);
    size_t left = 0;
    for (size_t i = 0; i < EffectSlotCount(); ++i) {
      CEffect* effect = EffectSlot(i);
      if (effect != nullptr && dynamic_cast<CVertexMgr*>(effect) == nullptr) ++left;
    }
    EXPECT_EQ(left, 0u);
  }
}

}  // namespace
