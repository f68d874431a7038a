#pragma once
// A spear thrust along a direction for 0.35 s: two twisting cones shooting out, rings running
// out along it and shrinking, and four stretched columns with flat flashes facing it; in a warm
// or a cool colour set.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectModel;

class CHitThrust3 : public CEffect {
 public:
  // `direction` is kept as given: callers pass unit vectors.
  CHitThrust3(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, bool coolColors, float size);
  ~CHitThrust3() override;

  // False at 0.35 s, or at once when a mesh cannot be built.
  bool Update(double dt) override;

  SEffectResources held;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;
  int32_t column_count = 0;
  bool cool_colors;

 private:
  bool SpawnCone(float turn);
  bool SpawnRing(float f);
  bool SpawnColumn();
  void SpawnColumnFlash();
  // Stands the model along `direction` and hands it to the effect list.
  void Place(CEffectModel& model) const;
};

}  // namespace efEffect
