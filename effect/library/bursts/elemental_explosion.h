#pragma once
// Elemental explosions: a dome of six scrolling shells, a ground ring, three light columns and
// an optional flash ring and wave, then rising wisps for 0.75 s (CExplosion); and the blasts
// that add hit flashes, smoke rings and spark bursts round it.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

struct explosion_colors_t {
  uint32_t dome3;
  uint32_t base;
  uint32_t column;
  uint32_t dome6;
  uint32_t smoke;
};

// Elements 1, 4, 5 and 7 have their sets; any other the green set.
explosion_colors_t ExplosionColors(int element);

class CExplosion : public CEffect {
 public:
  CExplosion(const D3DXVECTOR3& centre, bool soundOn, float flash, int element, float size);

  // Builds the dome on its first update; ends at 0.75 s.
  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float size;
  bool sound_on;
  float flash;  // 0 or less: no flash ring or wave
  int element;
  bool started = false;

 private:
  void RaiseDome(const explosion_colors_t& colors);
  void RaiseColumns(const explosion_colors_t& colors);
  void SpawnWisps(const explosion_colors_t& colors);
};

// Twenty drifting puffs, held back 0.4 - timing s.
void SpawnExplosionSmoke(const D3DXVECTOR3& point, float sizeFactor, double lifetime, double timing);
// Twenty sparks thrown back through the point by `distance`.
void SpawnExplosionSparks(const D3DXVECTOR3& point, float distance);
void PlayFireExplosion(const D3DXVECTOR3& position, float scale);

// Ids 264, 285, 286, 288, 289 and 383.
bool RegisterElementalExplosionArms(CEffectArmTable& arms);

}  // namespace efEffect
