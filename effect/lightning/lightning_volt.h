#pragma once
// A bolt that lives for a given time, fading linearly and holding its shape still for its last
// fifth.
#include "effect/lightning/effect_thunder.h"

namespace efEffect {

class CLightningVolt : public CEffectThunder {
 public:
  // Jitter and count 0 take theirs from the path and width (volt_shape.h); the whole bolt shows.
  CLightningVolt(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float width,
                 float jitterOverride, int32_t countOverride, double lifetime);

  // Loads its texture on first use ("thunder_10" on layer 6, else "thunder_00").
  bool Update(double dt) override;

  double lifetime;
};

}  // namespace efEffect
