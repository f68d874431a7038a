#pragma once
// A bolt along which a lit window, `trail` of the bolt long, runs from the start to the end point
// over the lifetime.
#include "effect/lightning/effect_thunder.h"

namespace efEffect {

class CLightningRun : public CEffectThunder {
 public:
  // As CLightningVolt, with the texture `textureName` and tapered ends.
  CLightningRun(const char* textureName, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                float width, float jitterOverride, int32_t countOverride, double lifetime, float trail);

  bool Update(double dt) override;

  double lifetime;
  float trail;
};

}  // namespace efEffect
