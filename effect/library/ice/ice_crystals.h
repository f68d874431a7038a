#pragma once
// Ice crystals grown by one recipe: three lanes marching forward in six quick steps, a cluster
// raised round a point, a cluster dropped out of the sky, the rain of 24 dropped clusters with a
// glaciation, and two faceted ice balls.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// (2t)^2 until a half, then 1.
float EaseDropHalf(double t);

class CIce : public CEffect {
 public:
  CIce(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float spacing, float size);
  ~CIce() override;

  bool Update(double dt) override;

  static constexpr int32_t kStepCount = 6;

  SEffectResources held;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  D3DXVECTOR3 side;
  float size;
  float spacing;
  int32_t step = 0;
  int32_t tilt_index = 0;

 private:
  void Step();
};

// Ids 535 to 537: the march along (sin facing, 0, cos facing).
void LaunchIce(const D3DXVECTOR3& position, float facing, float size, float spacing);
// Ids 336 and 337: `count` crystals (at most 9) round the point, outer ones leaning out.
void SpawnIceCluster(const D3DXVECTOR3& position, int32_t count, float scale, bool loud);
// Ids 667 and 668: five crystals falling onto points round the point.
void SpawnFallingIceCluster(const D3DXVECTOR3& position, float scale, bool loud);
// Id 669: 24 falling clusters over a disc of 18 scale, then a glaciation a second late.
void LaunchIceRain(const D3DXVECTOR3& position, float scale);
// Id 686.
void SpawnIceBall(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
