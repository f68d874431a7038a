#pragma once
// The skill effects' tests: requests through the library's arms on the 8 x 8 headless device,
// and what was made, picked out by lifetime.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"

namespace fx_test {

// The listed effects of a class with that lifetime.
template <class Effect>
std::vector<Effect*> OfLifetime(double lifetime) {
  std::vector<Effect*> found;
  for (Effect* effect : effect_census::ListedEffects<Effect>()) {
    if (effect->lifetime == lifetime) found.push_back(effect);
  }
  return found;
}

// The particles of every layer with that life.
inline std::vector<CBillboard*> ParticlesOfLife(double life) {
  std::vector<CBillboard*> found;
  for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
    for (CBillboard* particle : effect_census::Billboards(layer)) {
      if (particle->life == life) found.push_back(particle);
    }
  }
  return found;
}

class SkillEffectTest : public effect_census::EffectLibraryDeviceTest {
 protected:
  void SetUp() override {
    EffectLibraryDeviceTest::SetUp();
    ASSERT_TRUE(efEffect::RegisterEffectLibraryArms(arms_));
  }

  // The request's effect, which these ids never hand back.
  void Dispatch(int32_t id, const D3DXVECTOR3& position, float scale, float param1 = 0.0f, float facing = 0.0f) {
    efEffect::SEffectRequest request;
    request.id = id;
    request.position = position;
    request.scale = scale;
    request.param1 = efEffect::SEffectParam::FromFloat(param1);
    request.direction.x = facing;
    EXPECT_EQ(efEffect::DispatchEffect(&request, arms_), nullptr);
  }

  efEffect::CEffectArmTable arms_;
};

}  // namespace fx_test
