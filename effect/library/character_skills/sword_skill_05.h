#pragma once
// The fire-spiral sword technique: two opposite arms of fire that wind twice round a point while
// they move out from half the scale to the full scale in one second.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSwordSkill05 : public CEffect {
 public:
  CSwordSkill05(const D3DXVECTOR3& position, float scale);

  // A pair of fire puffs per 0.01 / turns s passed; false once a lifetime has passed.
  bool Update(double dt) override;

  double lifetime = 1.0;
  D3DXVECTOR3 position;
  float scale;
  float puff_size;
  float turns = 2.0f;
  int32_t puff_count = 0;
};

// Ground rings, a rotating attack, the fire spiral and six ground waves 0.2 s apart.
void SpawnSwordSkill05(const D3DXVECTOR3& position, float scale);
// The same rings and rotating attack in blue with a thunder ball and thirty lightning arcs.
void SpawnThunderSword(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
