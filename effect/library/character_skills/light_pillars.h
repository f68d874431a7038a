#pragma once
// The light-pillar skills. Both open with a tall pillar of light turned to the camera, three
// growing glows on the ground and four vertical bolts round it; CYayoiSkill7 then adds nine
// widening, turning cones 0.1 s apart, CHoumeizan cones and rings every 0.08 s and, for 0.4 s,
// bolts out from the centre in the plane of the screen with sparkles flying out on the ground.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CYayoiSkill7 : public CEffect {
 public:
  // The opening waits `delay` seconds (with a glow on the ground meanwhile); the effect itself
  // starts at once. `blue` false gives the orange set.
  CYayoiSkill7(const D3DXVECTOR3& position, float size, bool blue, double delay);

  // Rings at 0.01 s, then a cone per 0.1 s; false with the ninth.
  bool Update(double dt) override;

  double duration = 1.3;
  D3DXVECTOR3 position;
  float size;
  bool blue;
  int32_t cone_count = 0;
  bool depth_test = false;  // all its parts are drawn over the scene
};

class CHoumeizan : public CEffect {
 public:
  CHoumeizan(const D3DXVECTOR3& position, float size);

  // A cone and a ring per 0.08 s; per 0.02 s two bolts and six sparkles; false with the 20th.
  bool Update(double dt) override;

  double duration = 1.0;
  D3DXVECTOR3 position;
  float size;
  int32_t tick_count = 0;
};

class CEffectArmTable;

// Ids 196, 344, 463, 548, 601, 629 and 630.
bool RegisterLightPillarArms(CEffectArmTable& arms);

}  // namespace efEffect
