#pragma once
// A row of ice needle pairs raised along a direction, one every 0.05 s, each pair shattering
// after 0.5 s.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SEffectRequest;

class CIceNeedle2 : public CEffect {
 public:
  CIceNeedle2(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size, uint32_t needleCount);
  ~CIceNeedle2() override;

  bool Update(double dt) override;

  double needle_lifetime = 0.5;
  double interval = 0.05;
  SEffectResources held;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;
  uint32_t needles_spawned = 0;
  uint32_t needle_count;

 private:
  void Needle(uint64_t batchIndex);
};

// Id 190: n = trunc(scale / 5) needles (1 to 64) of size 3 + 0.5 n along the facing.
CIceNeedle2* LaunchIceNeedleRow(const SEffectRequest& request);

}  // namespace efEffect
