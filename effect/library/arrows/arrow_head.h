#pragma once
// What glowing arrows share: an owned glow that no vertex manager holds, and
// the glows and falling crosses their head sheds.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

inline constexpr int kArrowGlowLayer = 5;

// A layer-5 billboard over the whole texture, owned by the caller, who draws
// it.
CBillboard* MakeUnlistedGlow(const D3DXVECTOR3& at, float half, uint32_t colour, double lifetime, const char* texture);

// A "ball_02" glow shrinking to nothing over `glowLife` and two "cross_00"
// sparks thrown along `direction` that fall and flicker out over 0.8 s plus up
// to `sparkLifeSpan`.
void SpawnArrowHeadGlows(const D3DXVECTOR3& tip, const D3DXVECTOR3& direction, float size, double glowLife,
                         double sparkLifeSpan);

}  // namespace efEffect
