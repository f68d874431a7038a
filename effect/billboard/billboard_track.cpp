/*
 * Holds the do-nothing track and an orbit around the start position.
 */
#include "effect/billboard/billboard_track.h"

#include <cmath>

bool DefaultBillboardTrack(float*, const float*, double, double, EaseFn, const float*, const float*) {
  return true;
}

// The easing is called without a null test, so it must be set. Radii of 2 and 4 at an eased value
// of 0.5 give 3. It answers true at any time.
bool OrbitTrack(float* out, const float* start, double elapsed, double life, EaseFn parameter,
                const float* stateA, const float* stateB) {
  const float e = parameter(elapsed / life);
  const float azimuth = stateA[0] + (stateB[0] - stateA[0]) * e;
  const float elevation = stateA[1] + (stateB[1] - stateA[1]) * e;
  const float radius = stateA[2] + (stateB[2] - stateA[2]) * e;
  out[0] = start[0] + std::cos(azimuth) * std::cos(elevation) * radius;
  out[1] = start[1] + std::sin(elevation) * radius;
  out[2] = start[2] + std::sin(azimuth) * std::cos(elevation) * radius;
  return true;
}
