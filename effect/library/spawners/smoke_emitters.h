#pragma once
// Smoke emitted over a short time: a widening ring of puffs thrown out from a point (CSmoke),
// and a ball of grey puff trios (CSmokeBall).
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// For 0.6 s, one puff per `emit_interval` on a ring widening from `start_radius` to `scale`;
// later puffs leave slower, larger, braked and lifted. Listed on layer 16.
class CSmoke : public CEffect {
 public:
  // `velocity` may be null (no added drift); an interval of 0 emits nothing.
  CSmoke(const D3DXVECTOR3& position, float scale, uint32_t color, const D3DXVECTOR3* velocity,
         double emitInterval, float puffSizeFactor, float startRadius);
  ~CSmoke() override;

  bool Update(double dt) override;

  SEffectResources held;  // holds "smoke" while it emits
  D3DXVECTOR3 position;
  float puff_size_factor;
  double emit_interval;
  float start_radius;
  float scale;
  uint32_t color;
  uint32_t alpha;
  bool has_velocity;
  D3DXVECTOR3 velocity;

 private:
  void EmitPuff(float ringRadius, float outwardSpeed, float braking, float lift);
};

// Puff trios at random points around its centre for 1/speed s, alternating two greys.
class CSmokeBall : public CEffect {
 public:
  CSmokeBall(const D3DXVECTOR3& position, double speed);
  ~CSmokeBall() override;

  bool Update(double dt) override;

  SEffectResources held;  // holds "smoke_00"
  D3DXVECTOR3 position;
  uint32_t color_a = 0xF0F0F0;
  uint32_t color_b = 0xB4B4B4;
  double speed;
  bool use_color_a = false;
};

// A CSmoke raised by a quarter of the scale, emitting every 0.015 s, starting at `startElapsed`.
bool SpawnSmokeEmitter(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* velocity,
                       double startElapsed);
// A CSmoke emitting every 0.012 s over only the last 0.4 s of its run.
void SpawnShortSmokeEmitter(const D3DXVECTOR3& position, uint32_t color, float scale);

// Ids 140 and 580.
bool RegisterSmokeEmitterArms(CEffectArmTable& table);

}  // namespace efEffect
