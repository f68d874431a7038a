#pragma once
// The skill-hit flash: counter-rotating cone rings facing the camera, a round flash, sparks and
// five rays, all made in its first update, which is also its last.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSkillHit1 : public CEffect {
 public:
  // Registers the effect; from size 2.5 a shock ring goes out at once.
  CSkillHit1(const D3DXVECTOR3& position, float size);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float reach;
  uint32_t flash_colour = 0xC8C83232;
  uint32_t spark_colour = 0x00C86432;

 private:
  bool SpawnRing(float turnRate);
  void SpawnRays();
};

}  // namespace efEffect
