#pragma once
// A short burst of rising light around a point: a pillar flaring up and collapsing every 0.05 s
// and streaks shooting outwards and upwards, 60 in 0.3 s. Black on layer 5 cycles a rainbow.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CUpper : public CEffect {
 public:
  // Listed on layer 16; a rise of 0 is 1. With `playSounds`, "ef064", "ef109" and "ef802".
  CUpper(const D3DXVECTOR3& position, float scale, uint32_t color, float rise, bool playSounds, int layer);

  // Moves the anchor of the pillars and streaks still to come.
  void SetPosition(const D3DXVECTOR3& position) override;
  // False once the 60th streak is out.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float scale;
  uint32_t color;
  int32_t spawned = 0;
  float rise;
  int32_t layer_of_parts;

 private:
  void SpawnPillar();
  void SpawnStreak();
};

void SpawnUpperOrange(const D3DXVECTOR3& position, float scale);
void SpawnUpperRed(const D3DXVECTOR3& position, float scale);
void SpawnUpperWhite(const D3DXVECTOR3& position, float scale);
// Three waves 0.3 s apart of a black and an orange pillar burst on layer 2.
void SpawnUpperDarkTriple(const D3DXVECTOR3& position, float scale);
// The same with red, rising 0.3 as high.
void SpawnUpperDarkTripleLow(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
