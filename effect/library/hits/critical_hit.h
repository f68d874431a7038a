#pragma once
// The critical hit: after a short concentration, two slashes in planes turned towards the camera
// at 0.01 s and 0.15 s, each with a ring, three flashes and a burst of glowing sparks.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CCriticalHit : public CEffect {
 public:
  // Holds "recite_0" and starts its concentration lines.
  CCriticalHit(const D3DXVECTOR3& position, float scale, uint32_t slashColor, uint32_t flashColor);
  ~CCriticalHit() override;

  // A strike in the update that reaches 0.01 s and in the one that reaches 0.15 s (both in an
  // update spanning the two); false from the second on.
  bool Update(double dt) override;

  SEffectResources held;
  D3DXVECTOR3 position;
  float scale;
  uint32_t slash_color;
  uint32_t flash_color;
  int32_t strike_count = 0;

 private:
  void Strike();
};

// The strike's three growing "recite_0" flashes, two on layer 5 and a faint white one on layer 6.
void SpawnCriticalFlash(const CCriticalHit& hit);

}  // namespace efEffect
