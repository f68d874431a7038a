/*
 * Computes billboard values that reach their first target part way through the life, at a turning
 * point both tracks derive in the same way.
 */
#include "effect/library/wind/two_stage_tracks.h"

#include <algorithm>

namespace efEffect {
namespace {

float TurningPoint(const float* q, double duration) { return q[0] * static_cast<float>(duration); }

}  // namespace

bool TrackLerp2TwoStage(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                        const float* p, const float* q) {
  const float turn = TurningPoint(q, duration);
  // The strict comparison starts the second stage exactly at the turn and keeps a turn of 0 from
  // being a divisor. From 1 to p = 3 with q = {0.25, 0}, duration 2 and linear easing, the turn is
  // 0.5: time 0.25 gives 2, and 1.25 gives 1.5.
  if (turn > elapsed) {
    const float t = ease(elapsed / turn);
    for (int i = 0; i < 2; ++i) out[i] = start[i] + (p[i] - start[i]) * t;
    return true;
  }
  const float t = ease((elapsed - turn) / (duration - turn));
  for (int i = 0; i < 2; ++i) out[i] = p[i] + (q[1] - p[i]) * t;
  return true;
}

bool TrackLerp1Clamped(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                       const float* p, const float* q) {
  const float turn = TurningPoint(q, duration);
  // Capping the time at the turn keeps the ratio at 1 afterwards, which is what holds the value.
  out[0] = start[0] + (p[0] - start[0]) * ease(std::min(elapsed, static_cast<double>(turn)) / turn);
  return true;
}

}  // namespace efEffect
