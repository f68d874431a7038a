#pragma once
// Glow bursts and directional flashes tinted by the attack's element.
#include <cstdint>

#include "effect/dispatch/effect_request.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Sixteen glow balls, a shine flash, and "sb002" up to scale 3, "sb000" above.
void SpawnElementGlowBurst(const D3DXVECTOR3& position, uint32_t glowColor, float scale, uint32_t shineColor,
                           uint32_t shineEndColor);

// The burst of the element in param1 at the request's position and scale.
void SpawnElementGlowHit(const SEffectRequest& request);

// A flash of the element in param2 pointing at the angle param1 (degrees, mirrored for a
// negative facing), with a streak shooting off along it.
void SpawnElementFlash(const SEffectRequest& request, double delay);
void SpawnElementFlashWithSound(const SEffectRequest& request);

}  // namespace efEffect
