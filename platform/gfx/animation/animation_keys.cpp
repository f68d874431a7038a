/*
 * The samplers and PeriodicPosition work in different units: PeriodicPosition folds a position in
 * seconds into the period, while the samplers take ticks. Each sampler deals with an empty key
 * list itself, then lets Bracket choose two neighbouring keys and the fraction to blend them by.
 * The search and LastKeyTime both rely on the keys being sorted by time.
 */
#include "platform/gfx/animation/animation_keys.h"

#include <algorithm>
#include <cmath>

namespace gfx_animation {
namespace {

// Index of the first key later than `ticks` (keys are sorted by time).
template <class Key>
size_t FirstKeyAfter(const std::vector<Key>& keys, double ticks) {
  // upper_bound steps past keys equal to `ticks`, so among keys sharing that time the last one is
  // the key before.
  const auto later = std::upper_bound(keys.begin(), keys.end(), ticks,
                                      [](double t, const Key& key) { return t < key.Time; });
  return static_cast<size_t>(later - keys.begin());
}

// The two keys around `ticks` and the fraction between them; both the same at the ends.
template <class Key>
void Bracket(const std::vector<Key>& keys, double ticks, size_t* before, size_t* after,
             float* fraction) {
  // The list must not be empty, since index 0 would be given even then. With keys at 0, 10 and 20,
  // ticks 15 gives next = 2, so keys 1 and 2 and fraction 5 / 10 = 0.5.
  const size_t next = FirstKeyAfter(keys, ticks);
  *fraction = 0.0f;
  if (next == 0) {
    *before = *after = 0;
  } else if (next == keys.size()) {
    *before = *after = keys.size() - 1;
  } else {
    *before = next - 1;
    *after = next;
    const double span = double(keys[next].Time) - double(keys[next - 1].Time);
    if (span > 0.0) *fraction = static_cast<float>((ticks - double(keys[next - 1].Time)) / span);
  }
}

D3DXVECTOR3 SampleVector(const std::vector<D3DXKEY_VECTOR3>& keys, double ticks,
                         const D3DXVECTOR3& none) {
  if (keys.empty()) return none;
  size_t before = 0, after = 0;
  float fraction = 0.0f;
  Bracket(keys, ticks, &before, &after, &fraction);
  const D3DXVECTOR3& a = keys[before].Value;
  const D3DXVECTOR3& b = keys[after].Value;
  return D3DXVECTOR3(a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction,
                     a.z + (b.z - a.z) * fraction);
}

}  // namespace

D3DXVECTOR3 SampleScale(const std::vector<D3DXKEY_VECTOR3>& keys, double ticks) {
  return SampleVector(keys, ticks, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
}

D3DXVECTOR3 SampleTranslation(const std::vector<D3DXKEY_VECTOR3>& keys, double ticks) {
  return SampleVector(keys, ticks, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

D3DXQUATERNION SampleRotation(const std::vector<D3DXKEY_QUATERNION>& keys, double ticks) {
  if (keys.empty()) return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  size_t before = 0, after = 0;
  float fraction = 0.0f;
  Bracket(keys, ticks, &before, &after, &fraction);
  // At the ends the stored key is returned as it is, without a slerp.
  if (before == after) return keys[before].Value;
  D3DXQUATERNION result;
  D3DXQuaternionSlerp(&result, &keys[before].Value, &keys[after].Value, fraction);
  return result;
}

float LastKeyTime(const std::vector<AnimationKeys>& animations) {
  // Starting at 0 gives 0 when there are no keys or all times are negative.
  float last = 0.0f;
  for (const AnimationKeys& animation : animations) {
    if (!animation.scale.empty()) last = std::max(last, animation.scale.back().Time);
    if (!animation.rotation.empty()) last = std::max(last, animation.rotation.back().Time);
    if (!animation.translation.empty()) last = std::max(last, animation.translation.back().Time);
  }
  return last;
}

double PeriodicPosition(D3DXPLAYBACK_TYPE playback, double period, double position) {
  // The negated test also catches a NaN period, and fmod of an infinite position would be NaN.
  if (!(period > 0.0) || !std::isfinite(position)) return 0.0;
  switch (playback) {
    case D3DXPLAY_ONCE:
      return std::clamp(position, 0.0, period);
    case D3DXPLAY_PINGPONG: {
      // With period 2, position 3 folds back to 4 - 3 = 1; position -1 becomes cycle 3 and gives 1
      // as well.
      double cycle = std::fmod(position, 2.0 * period);
      if (cycle < 0.0) cycle += 2.0 * period;
      return cycle <= period ? cycle : 2.0 * period - cycle;
    }
    case D3DXPLAY_LOOP:
    default: {
      double cycle = std::fmod(position, period);
      // fmod keeps the sign of the position: with period 2, -0.5 becomes 1.5.
      if (cycle < 0.0) cycle += period;
      return cycle;
    }
  }
}

}  // namespace gfx_animation
