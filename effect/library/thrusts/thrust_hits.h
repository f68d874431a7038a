#pragma once
// The hit marks of a thrust: cones, travelling rings and spike rings shot along a direction, and
// the launchers of the stone, thrust, thunder thrust, streak burst and ice thrust hits.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SEffectRequest;
class CVoltSweep;

class CHitThrust2 : public CEffect {
 public:
  // Holds its five textures and plays its sounds.
  CHitThrust2(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, bool blue, float scale);
  ~CHitThrust2() override;

  // Ends at 0.35 s, or at once when a mesh cannot be built.
  bool Update(double dt) override;

  SEffectResources held;
  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;  // used as given, not normalised
  float scale;
  uint32_t ring_count = 0;
  bool blue;

 private:
  bool SpawnLaunchCones();
  bool SpawnTravellingRing(float progress);
  bool SpawnSpikeRing();
  bool HasDirection() const;
};

void LaunchStoneHit(const SEffectRequest& request);
// param1 is the thrust length.
void LaunchThrustHit(const SEffectRequest& request);
// The volt sweep it starts last, handed back.
CVoltSweep* LaunchThunderThrustHit(const SEffectRequest& request);
void LaunchStreakBurst(const SEffectRequest& request);
// The thrust effect it makes last, handed back.
CHitThrust2* LaunchIceThrustHit(const SEffectRequest& request);

}  // namespace efEffect
