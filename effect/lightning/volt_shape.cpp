/*
 * Measures the path through b and turns its length and the width into whichever of jitter and
 * segment count the caller left at zero.
 */
#include "effect/lightning/volt_shape.h"

#include <climits>
#include <cmath>

namespace efEffect {
namespace {

// Truncation toward zero that saturates instead of leaving the result undefined; NaN gives 0.
int32_t TruncatedCount(float value) {
  // NaN is the one value unequal to itself.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

volt_shape_t VoltShape(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float width,
                       float jitterOverride, int32_t countOverride) {
  const D3DXVECTOR3 first = a - b;
  const D3DXVECTOR3 second = c - b;
  const float d = D3DXVec3Length(&first) + D3DXVec3Length(&second);
  volt_shape_t shape;
  shape.jitter = jitterOverride != 0.0f ? jitterOverride : d * width / 10.0f;
  if (countOverride != 0) {
    shape.count = countOverride;
  } else {
    // A path of 100 with width 2 gives jitter 20 and 10 segments; the test keeps d from being
    // divided by zero.
    shape.count = width == 0.0f ? 1 : TruncatedCount(d / width / 5.0f);
  }
  return shape;
}

}  // namespace efEffect
