#pragma once
// The curse rain: 700 dark drops slanting down over a disc of radius 22 at 350 a second, each
// splashing where it lands with flat rings, droplets thrown up and low crowns.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CCurseRain : public CEffect {
 public:
  CCurseRain(const D3DXVECTOR3& centre, float size);

  // The drops that fall in this frame, none on the first; false at once at the 700th.
  bool Update(double dt) override;

  static constexpr int32_t kDropTotal = 700;

  D3DXVECTOR3 centre;
  float size;
  int32_t dropCount = 0;
};

// One drop: a streak falling from `height` along the angle `fall` onto `landing` in `fallTime`,
// then the splash there; everything `delay` seconds late.
void SpawnCurseDrop(const D3DXVECTOR3& landing, float height, float k, float fall, double fallTime, double delay);

// The rain and its 80 drip sounds scattered over its two seconds.
CCurseRain* LaunchCurseRain(const D3DXVECTOR3& position, float size);

// Id 422.
bool RegisterCurseRainArms(CEffectArmTable& arms);

}  // namespace efEffect
