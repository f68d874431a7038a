// The pivot that swings round the quad's centre, so a spinning quad turns about a point off it.
#include <cmath>

#include "effect/motion.h"

namespace efEffect {

bool MotionPivotArc2(float* out, const float* start, double elapsed, double duration, EaseFunc ease, const float* p,
                     const float*) {
  const float t = ease(elapsed / duration);
  const float angle = start[0] + (start[1] - start[0]) * t;
  const float radius = p[0] + (p[1] - p[0]) * t;
  out[0] = radius * std::sin(angle);
  out[1] = -radius * std::cos(angle);
  return true;
}

}  // namespace efEffect
