#pragma once
// A ball of coloured smoke flying straight from a start point to an end point in a given time,
// shrinking as it goes, with after-images and a trail of rising puffs; and the fireball skills
// built on it: a flash and puffs at the caster, the ball, and a row of five fires on arrival.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CFireball : public CEffect {
 public:
  // A flight time of 0 or less (or NaN) arrives at the first update, laying no trail.
  CFireball(const D3DXVECTOR3& startPoint, const D3DXVECTOR3& endPoint, uint32_t colour, double flightTime,
            float size);
  // A puff per 0.025 s of flight crossed; false once the flight time is reached.
  bool Update(double dt) override;

  double flightTime;
  D3DXVECTOR3 startPoint;
  D3DXVECTOR3 endPoint;
  float size;
  uint32_t colour;
};

// Kinds 1, 4, 5 and 7 have colour sets of their own, any other kind is white; a size of 0 is 3.
void LaunchElementFireball(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int kind, double flightTime, float size);

// Ids 78, 79 and 672.
bool RegisterFireballArms(CEffectArmTable& arms);

}  // namespace efEffect
