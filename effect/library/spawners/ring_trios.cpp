/*
 * Layers the growing-quad spawners into a ring effect: two equal rings a moment apart and one
 * white ring of twice the size. Lying flat swaps the screen-facing quads for depth-tested world
 * quads, while sizes, colours and timing stay the same.
 */
#include "effect/library/spawners/ring_trios.h"

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"

namespace efEffect {

void SpawnBillboardAfter(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize,
                         uint32_t colour, int layer, double delay) {
  if (CBillboard* ring = SpawnBillboard(texture, position, lifetime, halfSize, colour, layer)) {
    DelayParticle(*ring, delay);
  }
}

void SpawnRingTrio(const D3DXVECTOR3& position, float halfSize, uint32_t colour, bool lyingFlat) {
  constexpr int kRingLayer = 5;
  constexpr double kRingLife = 0.4;
  for (const double delay : {0.0, 0.08}) {
    // Both kinds meet in a CBillboard pointer, so one delay call serves them; SpawnPrimitive
    // chooses layer 5 by itself.
    CBillboard* ring = lyingFlat ? SpawnPrimitive("circle_11", position, kRingLife, halfSize, colour, nullptr)
                                 : SpawnBillboard("circle_11", position, kRingLife, halfSize, colour, kRingLayer);
    if (ring != nullptr) DelayParticle(*ring, delay);
  }
  // The wide ring is not delayed: it starts with the first ring and ends 0.08 s before the second.
  if (lyingFlat) {
    SpawnPrimitive("circle_04", position, kRingLife, 2.0f * halfSize, 0x64FFFFFF, nullptr);
  } else {
    SpawnBillboard("circle_04", position, kRingLife, 2.0f * halfSize, 0x64FFFFFF, kRingLayer);
  }
}

}  // namespace efEffect
