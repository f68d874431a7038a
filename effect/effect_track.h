#pragma once
// A track animates one value of an effect (1 to 4 floats) through a motion function; the effect
// keeps the value's start, its elapsed time and its duration.
#include "effect/motion.h"

namespace efEffect {

struct EffectTrack {
  MotionFunc motion = MotionNone;
  EaseFunc ease = nullptr;
  float p[4] = {};
  float q[4] = {};

  bool Run(float* out, const float* start, double elapsed, double duration) const {
    return motion(out, start, elapsed, duration, ease, p, q);
  }
  bool IsMoving() const { return motion != MotionNone; }
};

}  // namespace efEffect
