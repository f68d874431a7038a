#pragma once
// The fire storm: three ground waves, then a column of spinning flame swirls climbing to twelve
// times the scale in three colour layers, smoke tongues rising all round it and six flame bursts
// throwing sparks that fall back. A warm (orange and red) and a cool (blue) colour set.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SEffectRequest;

class CFireStorm : public CEffect {
 public:
  // The column has trunc(36 × scale) swirl steps, at most kMostSwirls.
  CFireStorm(const D3DXVECTOR3& position, bool coolColors, float scale);

  // Five swirl steps and three smoke tongues per 0.02 s, a burst per 0.1 s (six at most); false
  // 0.4 s after the column's climb.
  bool Update(double dt) override;

  static constexpr int32_t kMostSwirls = 10000;

  D3DXVECTOR3 position;
  float scale;
  float radius;
  float height;
  int32_t swirl_count = 0;
  int32_t swirl_total;
  int32_t burst_count = 0;
  bool cool_colors;
  bool started = false;

 private:
  void SpawnSwirlStep();
  void SpawnSmokeTongue() const;
  void SpawnBurst() const;
};

// A flame shooting up from `position` while it narrows, with eight sparks thrown out under
// gravity.
void SpawnFlameBurst(const D3DXVECTOR3& position, bool coolColors, float width, float height, double lifetime);

// A warm storm of a seventh of the request's scale.
CFireStorm* SpawnFireStorm(const SEffectRequest& request);

class CEffectArmTable;

// Ids 47, 210, 244, 375 and 569.
bool RegisterFireStormArms(CEffectArmTable& arms);

}  // namespace efEffect
