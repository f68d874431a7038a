#pragma once
// The red cutting hit of a skill (a ring wave, fireballs, sparks and three quarters of the
// "recite_0" cut laid over the point) and its heavier blast, thrown out as a ball of explosion
// flashes under concentration lines.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Plays the five hit sounds when built; its one update lays the cut quads and a critical glow.
class CShearHit : public CEffect {
 public:
  CShearHit(const D3DXVECTOR3& position, float size);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float size;
};

void SpawnShearHit(const D3DXVECTOR3& position, float scale);
// The same with green fireballs and a green spark burst.
void SpawnShearHitGreen(const D3DXVECTOR3& position, float scale);
// Strong widens most parts by 1.2 and adds orange concentration lines to the blue.
void SpawnShearBlast(const D3DXVECTOR3& position, float scale, bool strong);

// Ids 186, 187, 277, 386 and 465.
bool RegisterShearHitArms(CEffectArmTable& arms);

}  // namespace efEffect
