#pragma once
// The random values effects draw. Every draw steps the one global xorshift128 engine
// (vlib/random/random_engine.h), so all effects share one sequence.
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/random/random_engine.h"

namespace efEffect {

// The two ranges effects pass to velkor::draw_uniform_real: amounts in [0, 1], and angles below
// 1 (the largest float under it), which stay below 2 pi once multiplied by it.
inline constexpr velkor::uniform_real_range_t kEffectAmountRange = {0.0f, 1.0f};
inline constexpr velkor::uniform_real_range_t kEffectAngleRange = velkor::uniform_float_bounds;

// lo + (hi - lo) r, r = (d0 + d1 2^32) / 2^64 of two draws d0 then d1.
double RandomReal53(double lo, double hi);
double RandomUnit();
// (cos a cos b, sin a, cos a sin b) of two angles a then b drawn from kEffectAngleRange × 2 pi.
D3DXVECTOR3 RandomUnitVector();
// The same vector of two given angles.
D3DXVECTOR3 UnitVectorOfAngles(float a, float b);

}  // namespace efEffect
