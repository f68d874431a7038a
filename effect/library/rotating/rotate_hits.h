#pragma once
// The hit marks of spinning blows: two flat rings turning against each other under a whirl of
// wind streaks, alone or after a square of small bursts run round the target.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CRotateHit : public CEffect {
 public:
  // Makes its two rings (0.6 s each) at once.
  CRotateHit(const D3DXVECTOR3& position, uint32_t colour, double duration, float size);

  // A wind streak per 0.025 s; ends in the first update at or past `duration`.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float size;
  uint32_t color;
  double duration;
};

// A flat "effect01" ring turning at `turnRate` radians a second while it widens from nothing to
// `widen` x size in 0.6 s; nothing when its mesh cannot be built.
void SpawnTurningRing(const D3DXVECTOR3& position, uint32_t colour, float size, float widen, float turnRate);

// A red rotating hit of size 9 with its two sounds.
void SpawnRotateHitSmall(const D3DXVECTOR3& position);
// Sixteen ball hit bursts 0.02 s apart twice round a square of half side 5, then a rotating hit of
// size 12: `variant` gives red bursts under an orange hit, else orange bursts under a blue one.
void SpawnRotateBurstHit(const D3DXVECTOR3& position, bool variant);

}  // namespace efEffect
