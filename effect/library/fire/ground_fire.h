#pragma once
// A lasting ground fire: "smoke_00" puffs rising from a disc, short orange flames or long grey
// smoke. Built unlisted; its requester lists it and ends it.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CGroundFire : public CEffect {
 public:
  CGroundFire(const D3DXVECTOR3& position, uint32_t color, bool flamePuffs, float radius, float rise);

  // Only a colour of alpha 0 counts: it ends the fire.
  void SetColor(uint32_t argb) override;
  // 0 ends the fire after that update's puffs.
  void SetAlive(int level) override;
  bool Update(double dt) override;

  // Runs `steps` frames of 1/60 s ahead, each new puff already aged as if it had started then.
  void RunAhead(int steps, double lifetime);

  D3DXVECTOR3 position;
  float radius;
  float rise;
  uint32_t color;
  bool flame_puffs;
  bool ended = false;
  float prewarm_age = 0.0f;  // seconds every new puff starts with
};

// A "smoke_00" puff from the disc of `radius`, climbing `radius` plus 0.375 to 0.625 of `rise`
// over its life, started `age` seconds into it; flames on layer 5, smoke on layer 2.
void SpawnGroundFlamePuff(const D3DXVECTOR3& position, uint32_t color, float radius, float rise, double lifetime,
                          double age);
void SpawnGroundSmokePuff(const D3DXVECTOR3& position, uint32_t color, float radius, float rise, double lifetime,
                          double age);

// Ids 282 and 283.
bool RegisterGroundFireArms(CEffectArmTable& arms);

}  // namespace efEffect
