/*
 * Fills the shared emitter table with the effect library's ring spawners, which the pulse auras
 * look up at each burst.
 */
#include "interface/aura/library_aura_emitters.h"

#include "effect/library/auras/aura_rings.h"
#include "interface/aura/aura_emitters.h"

namespace velkor::Interface {

void install_library_aura_emitters() {
  aura_emitters_t& emitters = aura_emitters();
  emitters.smoke_ring = efEffect::SpawnAuraSmokeRing;
  emitters.watery_ring = efEffect::SpawnAuraWateryRing;
  emitters.red_ring = efEffect::SpawnAuraRedRing;
  // The library takes the element before the radius and size, the auras pass it last, so the
  // lambda reorders them.
  emitters.element_ring = [](const D3DXVECTOR3& centre, float radius, float size, std::int32_t element) {
    efEffect::SpawnAuraElementRing(centre, element, radius, size);
  };
  emitters.pulse_ring = [](const D3DXVECTOR3& centre, float radius, float size, std::int32_t colour) {
    efEffect::SpawnAuraPulseRing(centre, colour, radius, size);
  };
}

}  // namespace velkor::Interface
