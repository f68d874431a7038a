#pragma once
// The spinning knife technique: a wind slash turning once on the ground in front of the attacker,
// then 0.15 s later a burst of rings, glows, sparks and 32 flying glows at a point before it.
#include "effect/effect.h"
#include "effect/motion.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// A pivot track moving round a circle: the angle eases from start[0] to start[1], the radius
// from p[0] to p[1]; out = (r sin angle, -r cos angle). Never ends the billboard.
MotionSignature TrackOrbitPivot;

class CKnifeSkill04 : public CEffect {
 public:
  // Waits `delay` seconds before its one update.
  CKnifeSkill04(const D3DXVECTOR3& position, float scale, double delay);

  // The whole burst at once; always false.
  bool Update(double dt) override;

  double lifetime = 1.0;
  D3DXVECTOR3 position;  // the burst centre
  float scale;
};

// The wind slash at `position` turned by `facing`, the burst 0.8 × scale ahead, and "ef907".
void SpawnKnifeSkill04(const D3DXVECTOR3& position, float scale, float facing);

}  // namespace efEffect
