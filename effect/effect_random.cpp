#include "effect/effect_random.h"

#include <cmath>
#include <cstdint>

namespace efEffect {

double RandomReal53(double lo, double hi) {
  const std::uint32_t d0 = velkor::random_u32();
  const std::uint32_t d1 = velkor::random_u32();
  const double r = (static_cast<double>(d0) + static_cast<double>(d1) * 4294967296.0) /
                   18446744073709551616.0;
  return lo + (hi - lo) * r;
}

// The game draws this with the x87 unit switched to 53-bit precision; with SSE2 doubles every
// draw already has it.
double RandomUnit() { return RandomReal53(0.0, 1.0); }

D3DXVECTOR3 UnitVectorOfAngles(float a, float b) {
  return D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
}

D3DXVECTOR3 RandomUnitVector() {
  constexpr float kTwoPi = 6.2831855f;
  const float a = velkor::draw_uniform_real(kEffectAngleRange) * kTwoPi;
  const float b = velkor::draw_uniform_real(kEffectAngleRange) * kTwoPi;
  return UnitVectorOfAngles(a, b);
}

}  // namespace efEffect
