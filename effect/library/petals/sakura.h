#pragma once
// A shower of falling petals or leaves: ten flat quads per 0.01 s of its time burst outward from
// the centre, drift down to a resting height while swaying and tumbling, and fade at the end of
// their lives. The effect draws nothing and ends in the update that makes its last petal.
#include <cstdint>
#include <string>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSakura : public CEffect {
 public:
  // Listed at once on layer 16, waiting out the start delay.
  CSakura(const char* textureName, const D3DXVECTOR3& center, float petalSize, uint32_t color, float throwDistance,
          int32_t petalTotal, float endHeight, int32_t petalLayer, bool settles, double lifetime, double startDelay);

  bool Update(double dt) override;

  std::string textureName;
  double lifetime;  // of one petal, before its random factor
  D3DXVECTOR3 center;
  float petalSize;
  uint32_t color;
  float throwDistance;
  int32_t petalTotal;
  int32_t petalCount = 0;
  float endHeight;  // absolute height the petals come to rest at
  int32_t petalLayer;
  bool settles;  // rests at 60 % of the petal's life; else falls to its end

 private:
  void SpawnPetal();
};

}  // namespace efEffect
