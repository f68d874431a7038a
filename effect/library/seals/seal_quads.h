#pragma once
// The quads the lasting seals emit: a quad lying on the ground, a streak of light rising from a
// ring around the seal and a mote drifting straight up.
#include <cstdint>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// A ground quad fading in by 0.1 and out from 0.7 of its life; null when refused.
CPrimitive* SpawnSealGroundQuad(const D3DXVECTOR3& centre, float half, uint32_t colour, int layer, double lifetime,
                                const char* texture);

// A "ball_03" streak standing along its path from a ring of radius about 0.85 s out and up
// around the centre, 1.2 s long; draws its height, radius factor, angle and rise.
void SpawnSealStreak(const D3DXVECTOR3& centre, float s, uint32_t colour, int layer);

// A screen-facing mote at `p`, half size (g, 2 g), rising (2 to 2.5) s over 1.4 s; draws its rise.
void SpawnSealMote(const D3DXVECTOR3& p, float g, float s, uint32_t colour, int layer, const char* texture);

}  // namespace efEffect
