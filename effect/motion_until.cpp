// The lerps that reach their end value part way through the duration and hold it.
#include <algorithm>
#include <cstddef>

#include "effect/motion.h"
#include "effect/motion_steps.h"

namespace efEffect {
namespace {

template <size_t N>
bool LerpUntil(float* out, const float* start, double elapsed, double duration, EaseFunc ease, const float* p,
               const float* q) {
  const double reach = static_cast<double>(q[0]) * duration;
  // No span to grow over: the value is at its end at once, never 0/0.
  const float t = reach > 0.0 ? std::min(1.0f, ease(elapsed / reach)) : 1.0f;
  LerpComponents<N>(out, start, p, t);
  return true;
}

}  // namespace

bool MotionLerp1Until(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                      const float* p, const float* q) {
  return LerpUntil<1>(out, start, elapsed, duration, ease, p, q);
}

bool MotionLerp2Until(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                      const float* p, const float* q) {
  return LerpUntil<2>(out, start, elapsed, duration, ease, p, q);
}

}  // namespace efEffect
