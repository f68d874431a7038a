// The motions along straight lines and simple curves: lerps, rates, the ballistic path, the
// envelope, the bulge, the spiral and the motion that does nothing.
#include <cmath>

#include "effect/motion.h"
#include "effect/motion_steps.h"

namespace efEffect {
namespace {

// The duration must not be 0. Nothing is clamped here: past the end, the ease alone decides
// whether the value overshoots P.
template <size_t N>
bool Lerp(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
          const float* p) {
  LerpComponents<N>(out, start, p, static_cast<float>(ease(elapsed / duration)));
  return true;
}

// The ease receives the elapsed time itself, not a fraction, so the value has no end point. If the
// ease returns 2, a rate of 3 adds 6 to the start.
template <size_t N>
bool Rate(float* out, const float* start, double elapsed, EaseFunc ease, const float* p) {
  AddScaled<N>(out, start, p, static_cast<float>(ease(elapsed)));
  return true;
}

}  // namespace

bool MotionLerp1(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                 const float* p, const float*) {
  return Lerp<1>(out, start, elapsed, duration, ease, p);
}

bool MotionLerp2(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                 const float* p, const float*) {
  return Lerp<2>(out, start, elapsed, duration, ease, p);
}

bool MotionLerp3(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                 const float* p, const float*) {
  return Lerp<3>(out, start, elapsed, duration, ease, p);
}

bool MotionLerp4(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                 const float* p, const float*) {
  return Lerp<4>(out, start, elapsed, duration, ease, p);
}

bool MotionRate1(float* out, const float* start, double elapsed, double, EaseFunc ease,
                 const float* p, const float*) {
  return Rate<1>(out, start, elapsed, ease, p);
}

bool MotionRate3(float* out, const float* start, double elapsed, double, EaseFunc ease,
                 const float* p, const float*) {
  return Rate<3>(out, start, elapsed, ease, p);
}

bool MotionRate4(float* out, const float* start, double elapsed, double, EaseFunc ease,
                 const float* p, const float*) {
  return Rate<4>(out, start, elapsed, ease, p);
}

// The eased time is squared in double and only then narrowed. With S = 0, P = 10, Q = -4 and u = 2
// the result is 20 - 8 = 12.
bool MotionBallistic3(float* out, const float* start, double elapsed, double, EaseFunc ease,
                      const float* p, const float* q) {
  const double u = ease(elapsed);
  const float time = static_cast<float>(u);
  const float squared = static_cast<float>(u * u);
  for (size_t i = 0; i < 3; ++i) out[i] = start[i] + p[i] * time + 0.5f * q[i] * squared;
  return true;
}

bool MotionEnvelope1(float* out, const float* start, double elapsed, double duration,
                     EaseFunc ease, const float* p, const float* q) {
  const double n = elapsed / duration;
  const float phase = static_cast<float>(n);
  double e;
  if (phase < p[0]) {
    e = n / p[0];
  } else if (phase < q[0]) {
    e = 1.0;
  } else {
    e = (1.0 - n) / (1.0 - q[0]);
  }
  out[0] = start[0] * static_cast<float>(ease(e));
  return true;
}

// The two Q terms cancel at t = 0 and t = 1, so the ends are exact up to rounding. The bow is
// greatest at t = 0.5, where it adds Q / 2 - Q / 4 = Q / 4.
bool MotionBulge3(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                  const float* p, const float* q) {
  const float t = static_cast<float>(ease(elapsed / duration));
  for (size_t i = 0; i < 3; ++i) out[i] = start[i] + (p[i] - start[i] + q[i]) * t - q[i] * (t * t);
  return true;
}

// The circling follows raw elapsed time, so the ease shapes only the straight part. At time 0 the
// point is already one radius away from S. A tilt of 0 keeps the circle in the xy plane, and pi /
// 2 turns it into the yz plane.
bool MotionSpiral3(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                   const float* p, const float* q) {
  LerpComponents<3>(out, start, p, static_cast<float>(ease(elapsed / duration)));
  const float angle = q[0] * static_cast<float>(elapsed);
  const float radius = q[1];
  const float tilt = q[2];
  out[0] += std::cos(tilt) * std::cos(angle) * radius;
  out[1] += std::sin(angle) * radius;
  out[2] += std::sin(tilt) * std::cos(angle) * radius;
  return true;
}

// Reads no argument and leaves out as the caller had it.
bool MotionNone(float*, const float*, double, double, EaseFunc, const float*, const float*) {
  return true;
}

}  // namespace efEffect
