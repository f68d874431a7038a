/*
 * Finds the camera key for a moment on the path. EvaluateKeyframeCurve settles the ends first,
 * then blends two neighbouring keys as a + (b - a) * fraction, using the key operators, which work
 * on all the floats alike.
 */
#include "effect/keyframe_curve.h"

#include <algorithm>

namespace efEffect {

SKeyframeKey SKeyframeKey::operator-(const SKeyframeKey& other) const {
  SKeyframeKey result;
  for (size_t i = 0; i < values.size(); ++i) result.values[i] = values[i] - other.values[i];
  return result;
}

SKeyframeKey SKeyframeKey::operator+(const SKeyframeKey& other) const {
  SKeyframeKey result;
  for (size_t i = 0; i < values.size(); ++i) result.values[i] = values[i] + other.values[i];
  return result;
}

SKeyframeKey SKeyframeKey::operator*(float factor) const {
  SKeyframeKey result;
  for (size_t i = 0; i < values.size(); ++i) result.values[i] = values[i] * factor;
  return result;
}

void EvaluateKeyframeCurve(const SKeyframeCurve& curve, double t, SKeyframeKey* key) {
  const std::vector<SKeyframeKey>& keys = curve.keys;
  if (keys.empty()) return;
  // Tested before the start, so a curve of length 0 gives its last key even at t = 0.
  if (t >= 1.0 || curve.length == 0.0) {
    *key = keys.back();
  } else if (t <= 0.0 || keys.size() == 1) {
    *key = keys.front();
  } else if (keys.size() == 2) {
    *key = keys[0] + (keys[1] - keys[0]) * static_cast<float>(t);
  } else {
    // A curve with fewer times than keys has no segment past its last time.
    const size_t segments = std::min(keys.size(), curve.times.size());
    const std::vector<double>& times = curve.times;
    // Written as i + 1 < segments because segments - 1 would wrap round with no times.
    for (size_t i = 0; i + 1 < segments; ++i) {
      // Half open: a t on a shared time belongs to the later segment, and two equal times match
      // nothing, so the division below never meets 0.
      if (times[i] <= t && t < times[i + 1]) {
        // Times 0.2 and 0.6 with t = 0.3 give 0.25.
        const float fraction = static_cast<float>((t - times[i]) / (times[i + 1] - times[i]));
        *key = keys[i] + (keys[i + 1] - keys[i]) * fraction;
        return;
      }
    }
    *key = keys.back();
  }
}

}  // namespace efEffect
