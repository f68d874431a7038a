#pragma once
// The trap circle left on the floor: black shadow rings, turning sigil rings, widening circle
// flashes and glows rising from the disc, pulsing for as long as its owner keeps it.
#include <cstdint>

#include "effect/library/common/steered_emitter.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// One update's worth of the circle's streams, from time t − dt to t: shadow rings every 0.2 s,
// sigil rings every 0.1 s (each with a rising glow), circle flashes every 0.6 s. A particle of
// the k-th tick of the step starts aged dt − k × period, as if it had been made on time.
void PulseTrapCircle(const D3DXVECTOR3& position, uint32_t color, float scale, int intensity, int layer, double t,
                     double dt);

class CCircleTrap : public CSteeredEmitter {
 public:
  // Shows up as if it had been pulsing for a second already.
  CCircleTrap(const D3DXVECTOR3& position, float scale);

  // Pulses while the intensity is not 0; always true.
  bool Update(double dt) override;

  int particle_layer = 5;
};

}  // namespace efEffect
