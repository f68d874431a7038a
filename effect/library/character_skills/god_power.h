#pragma once
// The god-power strike: cones sent back along a direction 0.15 s apart, then the strike on the
// point: a radial spark burst, a blue thrust hit, 24 glows in rainbow colours flying out along
// the direction and three tubes closing in on the point.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CGodPower : public CEffect {
 public:
  // Sends the cones and their sounds; the strike comes 0.15 s per cone later.
  CGodPower(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, int32_t coneCount, float scale);

  // Waits, strikes, then a glow per 0.02 s and a tube per 0.1 s; false once 24 and 3 are made.
  bool Update(double dt) override;

  double delay;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float scale;
  int32_t spark_count = 0;
  int32_t tube_count = 0;

 private:
  void Strike() const;
  void SpawnSpark() const;
  void SpawnTube() const;
};

class CEffectArmTable;

// Ids 67, 193 and 577.
bool RegisterGodPowerArms(CEffectArmTable& arms);

}  // namespace efEffect
