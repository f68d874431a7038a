#pragma once
// The galaxy ball: motes of light converge on a ball hanging 12 above the point, which shows as
// a dark disc under three spinning spirals and crackles with small bolts, until sixteen strikes
// fall from it onto two rings around the point.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CGalaxyBall : public CEffect {
 public:
  // Listed at once, with an elapsed of 0; the launcher sets its start delay.
  CGalaxyBall(double duration, const D3DXVECTOR3& centre, float size, bool blue);

  // The disc in the update crossing 0.01 s, the crackle until fadeStart of the duration less
  // 0.2 s; false once the duration is reached.
  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 centre;
  float size;
  float growFraction = 0.6f;
  float fadeStart = 0.98f;
  bool blue;

 private:
  void SpawnDisc();
  void Crackle(double dt);
};

// The whole sequence over the charge time D: blue (id 424) or golden (665).
void LaunchGalaxyBall(const D3DXVECTOR3& position, bool blue, float scale, double chargeTime);

// Ids 424 and 665.
bool RegisterGalaxyBallArms(CEffectArmTable& arms);

}  // namespace efEffect
