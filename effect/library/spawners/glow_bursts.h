#pragma once
// Sixteen "ball_03" glow balls thrown out under gravity.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// The balls alone: half sizes halfSizeBase + halfSizeSpan u, independent of the scale.
void SpawnGlowBalls(const D3DXVECTOR3& position, uint32_t color, float scale, float halfSizeBase, float halfSizeSpan,
                    double delay);

// The balls, then an orange shine flash; both after the delay.
void SpawnGlowBurst(const D3DXVECTOR3& position, uint32_t color, float scale, double delay);

// Smaller balls under a gravity that weakens below scale 4; no flash.
void SpawnSmallGlowBurst(const D3DXVECTOR3& position, uint32_t color, float scale);

}  // namespace efEffect
