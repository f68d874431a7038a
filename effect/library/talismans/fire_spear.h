#pragma once
// A thrown blade: an animated spear or sword sprite rises from where it is made to a hold point,
// hovers, and is hurled at its target, optionally trailing smoke, throwing rings as it is let go
// and bursting on impact. The launchers build the spear skills from it.
#include <cstdint>
#include <memory>

#include "effect/billboard/sprite_billboards.h"
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CFireSpear : public CEffect {
 public:
  // Listed at the end, on layer 2. A negative `trailStart` is a spear without a trail.
  CFireSpear(const char* texture, const D3DXVECTOR3& spawnPoint, const D3DXVECTOR3& holdPoint,
             const D3DXVECTOR3& targetPoint, float size, float impactSize, int32_t ringBursts, double riseTime,
             double holdTime, double throwTime, double trailStart);
  bool Update(double dt) override;
  bool Draw() override;

  // The sprite's point at fraction u of the whole time.
  D3DXVECTOR3 PointAt(float u) const;

  double totalTime;
  double trailStart;
  float riseFraction;
  float throwFraction;
  D3DXVECTOR3 spawnPoint;
  D3DXVECTOR3 holdPoint;
  D3DXVECTOR3 targetPoint;
  D3DXVECTOR3 direction;  // hold point to target; zero for no distance
  float size;
  float impactSize;
  int32_t ringBursts;
  bool hasTrail;
  std::unique_ptr<CPRSprite> card;

 private:
  void SpawnTrail(double e, double dt, float u) const;
  void SpawnRings(double delay, uint32_t colour) const;
  void Impact() const;
};

// Ids 436, 438, 439, 440, 448 and 449, and the blade burst 444.
bool RegisterFireSpearArms(CEffectArmTable& arms);

}  // namespace efEffect
