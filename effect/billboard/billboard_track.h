#pragma once
// The pluggable animation of one billboard value. A callback writes the track's current value
// `out` from the start value, the billboard's elapsed time and life, its parameter (as a rule an
// easing) and its two state blocks, and answers whether it still runs.
#include "vlib/math/ease_functions.h"

using BillboardTrackFn = bool (*)(float* out, const float* start, double elapsed, double life, EaseFn parameter,
                                  const float* stateA, const float* stateB);

// Writes nothing and runs on; the track of every value until a creator sets another.
bool DefaultBillboardTrack(float* out, const float* start, double elapsed, double life, EaseFn parameter,
                           const float* stateA, const float* stateB);

// The position on a sphere around the start: azimuth, elevation and radius each eased from A to
// B (x, y, z).
bool OrbitTrack(float* out, const float* start, double elapsed, double life, EaseFn parameter,
                const float* stateA, const float* stateB);

template <int Size>
struct SBillboardTrack {
  BillboardTrackFn callback = DefaultBillboardTrack;
  EaseFn parameter = nullptr;
  float a[Size] = {};
  float b[Size] = {};

  bool IsDefault() const { return callback == DefaultBillboardTrack; }
  bool Run(float* out, const float* start, double elapsed, double life) const {
    return callback(out, start, elapsed, life, parameter, a, b);
  }
};
