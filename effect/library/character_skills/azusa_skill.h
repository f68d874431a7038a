#pragma once
// The beam skill: a cone flaring forward from the caster, streaks racing along the beam and ten
// pairs of rings marching out along it, over a trail of sparks (and smoke, for the heavy form).
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CAzusaSkill7 : public CEffect {
 public:
  // Listed at once; shoots the cone and plays the launch sounds.
  CAzusaSkill7(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float length);

  // A streak per 0.01 s crossed and a ring pair per 0.02 s; false with the tenth pair, or at once
  // when a ring's mesh cannot be built.
  bool Update(double dt) override;

  D3DXVECTOR3 origin;
  D3DXVECTOR3 direction;
  float length;
  int ringCount = 0;
  D3DXMATRIX beamBasis;

 private:
  void SpawnStreak();
  bool SpawnRingPair();
};

// Flash rings at the origin, the spark trail (with 32 smoke puffs when `smoke`) and the beam
// along the facing `angle` (0 faces +z); a scale of 0 is taken as 6.
void PlayAzusaSkill7(const D3DXVECTOR3& origin, float angle, float scale, bool smoke);

// Ids 556 (without smoke) and 626 (with).
bool RegisterAzusaSkillArms(CEffectArmTable& arms);

}  // namespace efEffect
