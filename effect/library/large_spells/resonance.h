#pragma once
// The resonance: seven ground pulses, each a ring and a widening tube turning from one colour
// of a seven-colour palette to the next; the resonance burst; and the quick triple flash.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CResonance : public CEffect {
 public:
  CResonance(const D3DXVECTOR3& position, float size);

  // One pulse per 0.09 s crossed, seven in all; false in the update of the seventh.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float size;
  int tick = 0;
};

inline constexpr int kResonancePulses = 7;
// Pulse k turns from colour k to colour k + 1, the last back to the first.
uint32_t ResonanceColour(int index);

// Three white flashes and three rings behind them, none growing.
void SpawnTripleFlash(const D3DXVECTOR3& position, float size);

// Cylinder waves, two growing flashes, a spark burst and a ball of lightning arcs, starting
// `startDelay` + 0.1 seconds late.
void SpawnResonanceBurst(const D3DXVECTOR3& position, float size, double startDelay);

// Ids 581, 585 and 586.
bool RegisterResonanceArms(CEffectArmTable& arms);

}  // namespace efEffect
