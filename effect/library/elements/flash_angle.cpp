/*
 * Turns param1 from degrees into radians: -30 with a negative direction.x becomes 330, then 30.
 */
#include "effect/library/elements/flash_angle.h"

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

float FlashAngle(const SEffectRequest& request) {
  float degrees = request.param1.AsFloat();
  if (degrees < 0.0f) degrees += 360.0f;
  if (request.direction.x < 0.0f) degrees = 360.0f - degrees;
  return degrees * D3DX_PI / 180.0f;
}

}  // namespace efEffect
