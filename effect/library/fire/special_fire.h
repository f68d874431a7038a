#pragma once
// The special fire: for 1.6 s fire bolts rain onto a line 60 units wide; from 0.8 s to 2.0 s stone
// bursts and explosion flashes hit the ground round the centre; it ends at 3.2 s and, once gone,
// brings the field back to full brightness.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SEffectRequest;

class CSpecialFire : public CEffect {
 public:
  // Holds "explo_16"; `angle` (radians) is the direction the bolts dive from.
  CSpecialFire(const D3DXVECTOR3& position, float angle);
  // Starts the field fade back to full brightness.
  ~CSpecialFire() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  SEffectResources held;
  D3DXVECTOR3 position;
  float angle;
  int32_t burst_count = 0;  // odd counts add stones

 private:
  void SpawnBolt();
  void SpawnBurst();
};

// A special fire 6 units below the camera's target, one unit nearer than the request in z,
// diving from -0.15 pi.
CSpecialFire* LaunchSpecialFireAtCamera(const SEffectRequest& request);

}  // namespace efEffect
