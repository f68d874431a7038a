/*
 * Turns a carrier's floating-point screen rectangle into a shrunken integer one and appends it to
 * the caller's list.
 */
#include "effect/library/common/carrier_rect.h"

#include <cmath>
#include <cstdint>

namespace efEffect {
namespace {

// Truncated towards zero; NaN gives 0 and values beyond 32 bits the nearest bound.
int32_t RectCoordinate(float value) {
  if (!(value == value)) return 0;
  // The largest float below 2^31; the cast has no defined result beyond that range.
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

void AppendCarrierRect(const CBillboard& carrier, float shrink, std::vector<platform::win::RECT>& rects) {
  float r[4];
  carrier.GetScreenRect(r);
  // Width 100 with shrink 0.1 moves each side by 10, leaving 80.
  const float dx = (r[2] - r[0]) * shrink;
  const float dy = (r[3] - r[1]) * shrink;
  platform::win::RECT rect;
  rect.left = RectCoordinate(r[0] + dx);
  rect.top = RectCoordinate(r[1] + dy);
  rect.right = RectCoordinate(r[2] - dx);
  rect.bottom = RectCoordinate(r[3] - dy);
  rects.push_back(rect);
}

}  // namespace efEffect
