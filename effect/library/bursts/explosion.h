#pragma once
// Explosions: CExplode keeps placing fireballs on a widening ring or shell; SpawnExplosion adds
// the ground shock rings, the smoke and the sounds around it.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CExplode : public CEffect {
 public:
  // A duration of 0 ends the effect at its first update.
  CExplode(const D3DXVECTOR3& position, float endRadius, bool spherical, uint32_t color, uint32_t particleMask,
           bool fireballDepth, double duration, float fireballSize, float startRadius);
  ~CExplode() override;

  bool Update(double dt) override;

  SEffectResources held;  // holds "explo_00"
  double duration;
  D3DXVECTOR3 position;
  float fireball_size;
  float start_radius;
  float end_radius;
  bool spherical;
  uint32_t color;
  uint32_t particle_mask;  // the fireballs' update and draw masks
  uint32_t fireball_count = 0;  // failed registrations included
  double emit_interval;
  bool fireball_depth;

 private:
  void SpawnFireball(const D3DXVECTOR3& at);
};

void SpawnExplosion(const D3DXVECTOR3& position, uint32_t color, float scale);

// A half-second orange ball of fireballs of `size`, opening out to three times it.
CExplode* SpawnExplodeFlash(const D3DXVECTOR3& position, float size);

// Ids 1, 481 to 487, 490 and 491.
bool RegisterExplosionArms(CEffectArmTable& table);

}  // namespace efEffect
