#pragma once
// The skill-hit fountain: for 0.35 s it rises along a direction as cones, rings, wind streaks
// and sparks, drawing nothing itself; and its launchers.
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSkillHit10 : public CEffect {
 public:
  // Registers the effect.
  CSkillHit10(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, bool withSounds, float size);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float reach;
  float size;
  bool with_sounds;

 private:
  D3DXVECTOR3 Reached(double progress) const;
  void SpawnOpeningCones();
  bool SpawnRisingRing(double progress);
  void SpawnWindStreak(double progress);
  bool SpawnFootTube();
  void SpawnSparks(double progress);
};

// Two ground rings and one fountain, all `delay` seconds late.
void SpawnSkillHitFountain(const D3DXVECTOR3& position, float size, double delay);
// Two "circle_11" ground rings 0.08 s apart and a wider "circle_04".
void SpawnFountainGroundRings(const D3DXVECTOR3& position, float size);
// Six smaller fountains round a central one, with ground rings.
void SpawnSkillHitFountainRing(const D3DXVECTOR3& position, float size);
// A fountain with three pairs beside it along x, 5, 10 and 15 world units out.
void SpawnSkillHitFountainRow(const D3DXVECTOR3& position, float size);

}  // namespace efEffect
