#pragma once
// Hit marks of blows that come down on the ground, and a bright magic hit: a wide shock ring,
// a flat burst of fireballs, sparks thrown up and, for large hits, a fountain of rising streaks;
// three delayed rings of red flash hits round a slam; a pink-orange flash with rings, sparks,
// sparkles and camera-facing shock rings.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// From scale 2.5 a rising streak per 0.01 s while the step starts before 0.25 s, ending at
// 0.5 s; below it, only what the constructor made, ending at the first update.
class CDownHitEx : public CEffect {
 public:
  CDownHitEx(const D3DXVECTOR3& position, float scale);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float scale;

 private:
  void SpawnRisingStreak();
};

// A scale of 0 means 6.
void SpawnGroundSlamRings(const D3DXVECTOR3& position, float scale);
void SpawnGlowSparkHit(const D3DXVECTOR3& position, float scale);

// Ids 555, 606, 607 and 631.
bool RegisterDownHitArms(CEffectArmTable& arms);

}  // namespace efEffect
