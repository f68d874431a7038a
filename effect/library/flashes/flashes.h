#pragma once
// Flashes of a few layered glows on layer 5, drawn over the scene.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Three glows in the colour's red, green and blue (its alpha ignored) fading to `endColor`.
void SpawnShineFlash(const D3DXVECTOR3& position, uint32_t color, float scale, uint32_t endColor, double lifetime,
                     double delay);

// Two glow balls and a "hit1" growing out of nothing in 0.2 s.
void SpawnHitFlash(const D3DXVECTOR3& position, uint32_t color, float scale, double delay);

// Two "circle_11" rings 0.05 s apart in the colour at half alpha.
void SpawnRingFlash(const D3DXVECTOR3& position, uint32_t color, float scale, double delay);

// Two orange shine flashes, then `ringCount` rings "circle_11" and as many "circle_30".
void SpawnCircleFlash(const D3DXVECTOR3& position, uint32_t color, float scale, int ringCount, float flashFactor,
                      double delay);

// A line shooting out along the rotated axis, three halos stretched by `stretch` and, with
// streaks, two "hit2" streaks growing beyond the flash.
void SpawnGlowFlash(const D3DXVECTOR3& position, uint32_t coreColor, float scale, float rotation,
                    uint32_t haloColor, float stretch, bool withStreaks, double delay);

}  // namespace efEffect
