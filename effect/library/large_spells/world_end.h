#pragma once
// World end: light gathers from a wide sphere into the centre, two glows grow, light streaks
// climb and turn, three rings collapse onto the centre, a wide flash bursts and the screen fades
// to the second colour. Its clock runs at twice the frame time.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CWorldEnd : public CEffect {
 public:
  // Plays "ef075" and "ef104" at once. The colours' alpha bytes are ignored.
  CWorldEnd(const D3DXVECTOR3& position, uint32_t colourA, uint32_t colourB, float size);

  // Advances the clock by dt once more; after 3.0 at most one of the late events per update;
  // false once the clock reaches 6.5 (3.25 s).
  bool Update(double dt) override;

  int32_t phase = 0;
  double previousClock = 0.0;  // the doubled clock at the end of the last update
  D3DXVECTOR3 position;
  float size;
  uint32_t colourA;
  uint32_t colourB;

 private:
  void SpawnGatheringMote() const;
  void SpawnGlows() const;
  void SpawnStreak(float clock, int index) const;
  void SpawnImplodingRing() const;
  void SpawnExplosion() const;
};

// Ids 419 and 420.
bool RegisterWorldEndArms(CEffectArmTable& arms);

}  // namespace efEffect
