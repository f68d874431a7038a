#pragma once
// One machine-gun shot: muzzle flashes, sparks and a tracer, and the effect that carries the
// shot's beam quad, never drawn, for the screen rectangle it reports.
#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SEffectRequest;

class CMachineGun : public CEffect {
 public:
  // Builds the beam and the tracer, plays "ef044" and registers the effect.
  CMachineGun(const D3DXVECTOR3& position, float heading, float halfHeight, float length, double lifetime,
              double initialElapsed);

  // The beam advances by the gated step; ends with the lifetime or the beam.
  bool Update(double dt) override;
  // The beam's rectangle cut 20 % at top and bottom, the half on the shot's side.
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  double lifetime;
  float heading;
  std::unique_ptr<CBillboard> beam;
};

// Id 209; the shot's carrier is handed back.
CMachineGun* SpawnMachineGunShot(const SEffectRequest& request);

}  // namespace efEffect
