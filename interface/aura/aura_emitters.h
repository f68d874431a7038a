#pragma once
// The ring emitters that the pulse auras burst through: ten particles on a ring of `radius` around
// `centre`, each of `size`. They belong to the effect library, which installs them here; until it
// does, an aura counts its period and bursts nothing.
#include <cstdint>
#include <functional>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::Interface {

using ring_emitter_t = std::function<void(const D3DXVECTOR3& centre, float radius, float size)>;
// The last value picks the colour: an element index, or a colour index 0 to 7.
using indexed_ring_emitter_t =
    std::function<void(const D3DXVECTOR3& centre, float radius, float size, std::int32_t index)>;

struct aura_emitters_t {
  ring_emitter_t smoke_ring;
  ring_emitter_t watery_ring;
  ring_emitter_t red_ring;
  ring_emitter_t evasion_ring;
  indexed_ring_emitter_t element_ring;
  indexed_ring_emitter_t pulse_ring;
};

aura_emitters_t& aura_emitters();

}  // namespace velkor::Interface
