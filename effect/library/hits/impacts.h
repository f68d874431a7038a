#pragma once
// Impacts that run a series: shock rings one after another, and cones and spike rings marching
// away from the point along a direction.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CWaveImpact : public CEffect {
 public:
  // Makes the first ring at once.
  CWaveImpact(const D3DXVECTOR3& position, float scale);
  ~CWaveImpact() override;

  // A ring per `wave_interval`; ends in the update in which `waves_started` reaches `wave_count`.
  bool Update(double dt) override;

  SEffectResources held;  // stays empty
  double wave_lifetime = 0.4;
  double wave_interval = 0.1;
  D3DXVECTOR3 position;
  float scale;
  uint32_t ring_top_color = 0x4B6464C8;
  uint32_t ring_bottom_color = 0x5AC86432;
  int32_t wave_count = 3;
  int32_t waves_started = 1;

 private:
  void SpawnWave();
};

class CDirImpact : public CEffect {
 public:
  // Shoots the launch cone and plays its sounds. `direction` is used as given.
  CDirImpact(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float length);

  // Spike rings per 0.07 s up to four, marching cones per 0.04 s; ends with the eighth cone, or
  // at once when a mesh cannot be built.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float length;
  int32_t cone_count = 0;
  int32_t ring_count = 0;

 private:
  bool SpawnSpikeRing();
  bool SpawnMarchingCone();
};

}  // namespace efEffect
