// The motions that leave the straight line: the Bezier arc, the bounce, the hop and the squash.
#include <algorithm>
#include <cmath>

#include "effect/motion.h"
#include "effect/motion_steps.h"

namespace efEffect {

// The ease is ignored, so progress is linear in time. The result is written even when the return
// is false.
bool MotionBezierArc3(float* out, const float* start, double elapsed, double duration, EaseFunc,
                      const float* p, const float* q) {
  const float n = static_cast<float>(elapsed / duration);
  float middle[3];
  float quarter[3];
  for (size_t i = 0; i < 3; ++i) {
    // With S = 0, P = 4 and Q = 3 the middle is 5 and the quarter 1, giving control points 4 and
    // 6. At n = 0.25, v is 0.5 and the result is 3.25.
    middle[i] = (start[i] + p[i]) * 0.5f + q[i];
    quarter[i] = (p[i] - start[i]) * 0.25f;
  }
  // Two quadratic pieces that meet at the middle point with the same tangent.
  float v;
  float a[3];
  float b[3];
  float c[3];
  if (n < 0.5f) {
    v = 2.0f * n;
    for (size_t i = 0; i < 3; ++i) {
      a[i] = start[i];
      b[i] = middle[i] - quarter[i];
      c[i] = middle[i];
    }
  } else {
    v = 2.0f * n - 1.0f;
    for (size_t i = 0; i < 3; ++i) {
      a[i] = middle[i];
      b[i] = middle[i] + quarter[i];
      c[i] = p[i];
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    out[i] = a[i] + 2.0f * v * (b[i] - a[i]) + v * v * (c[i] - 2.0f * b[i] + a[i]);
  }
  return out[1] > 0.0f;
}

// AddScaled also moves y, but the next line overwrites it, so P.y acts only as the hop height. The
// halves meet at t = 0.5 with 0.7 of the displacement and y back at the start.
bool MotionBounce3(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                   const float* p, const float*) {
  const float t = static_cast<float>(ease(elapsed / duration));
  if (t < 0.5f) {
    AddScaled<3>(out, start, p, 2.0f * t * 0.7f);
    out[1] = start[1] + std::sin(2.0f * t * kMotionPi) * p[1];
  } else {
    const float second = t - 0.5f;
    AddScaled<3>(out, start, p, 2.0f * second * 0.3f + 0.7f);
    out[1] = start[1] + std::sin(2.0f * second * kMotionPi) * (p[1] * 0.5f);
  }
  return true;
}

// The start value is not used. The pinch angle runs through 4 pi, so the width reaches 0 at n =
// 0.075, 0.225, 0.375 and 0.525, and is full again from 0.6 on.
bool MotionSquash2(float* out, const float*, double elapsed, double duration, EaseFunc,
                   const float* p, const float*) {
  const double n = elapsed / duration;
  const float grown = static_cast<float>(std::min(1.0, n * 3.3333333333333335));
  out[0] = grown * p[0];
  out[1] = grown * p[1];
  const double pinch = std::min(1.0, n * 1.6666666666666667);
  out[0] *= static_cast<float>(1.0 - std::fabs(std::sin(pinch * 12.566370964050293)));
  return true;
}

// x and z do not stop at P if elapsed passes the duration, as n is not clamped.
bool MotionHop3(float* out, const float* start, double elapsed, double duration, EaseFunc,
                const float* p, const float*) {
  const float n = static_cast<float>(elapsed / duration);
  out[0] = start[0] + (p[0] - start[0]) * n;
  out[1] = start[1] + std::fabs(std::sin(n * kMotionPi)) * (p[1] - start[1]);
  out[2] = start[2] + (p[2] - start[2]) * n;
  return true;
}

}  // namespace efEffect
