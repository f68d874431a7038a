/*
 * Shapes a value over a life running from 0 to 1; t = 0.85 gives 0.5.
 */
#include "effect/library/common/flash_envelope.h"

namespace efEffect {

float EaseFlashEnvelope(double t) {
  if (t < 0.05) return static_cast<float>(t / 0.05);
  if (t > 0.7) return static_cast<float>((1.0 - t) / 0.3);
  return 1.0f;
}

}  // namespace efEffect
