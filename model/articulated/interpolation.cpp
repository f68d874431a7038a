/*
 * Computes a value between two keyframes. The first key chooses the formula and supplies the
 * curve, to which CurveBetween adds both key times for Bezier; t is the position between the keys,
 * from 0 to 1.
 */
#include "model/articulated/interpolation.h"

#include "model/articulated/key_values.h"

namespace articulated {

namespace {

constexpr int kBezierSteps = 8;

// The end slopes are the curve's values minus the key values, so the curve is absolute here, while
// Bezier adds its values as offsets.
float Hermite(const SsCurve& curve, float t, float start, float end) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (2.0f * t3 - 3.0f * t2 + 1.0f) * start + (3.0f * t2 - 2.0f * t3) * end +
         (t3 - 2.0f * t2 + t) * (curve.startValue - start) + (t3 - t2) * (curve.endValue - end);
}

float CubicBezier(float c, float p0, float p1, float p2, float p3) {
  const float u = 1.0f - c;
  return u * u * u * p0 + 3.0f * u * u * c * p1 + 3.0f * u * c * c * p2 + c * c * c * p3;
}

// The curve parameter whose time matches t's time position, found by halving steps.
float Bezier(const SsCurve& curve, float t, float start, float end) {
  const float k1 = curve.startKeyTime;
  const float k2 = curve.endKeyTime;
  // Keys at 10 and 20 with t = 0.3 give position 13.
  const float position = (k2 - k1) * t + k1;
  float c = 0.5f;
  float step = 0.25f;
  // The halving relies on time rising with c. Eight steps keep c within 1/512 and 511/512, so the
  // result comes close to the key values at the ends without using c = 0 or 1.
  for (int i = 0; i < kBezierSteps; ++i, step *= 0.5f) {
    const float x = CubicBezier(c, k1, k1 + curve.startTime, k2 + curve.endTime, k2);
    if (x > position) c -= step;
    else c += step;
  }
  return CubicBezier(c, start, start + curve.startValue, end + curve.endValue, end);
}

}  // namespace

float Interpolate(SsInterpolation kind, const SsCurve& curve, float t, float start, float end) {
  switch (kind) {
    case SsInterpolation::linear:
      return start + (end - start) * t;
    case SsInterpolation::acceleration:
      return start + (end - start) * (t * t);
    case SsInterpolation::deceleration:
      return start + (end - start) * (1.0f - (1.0f - t) * (1.0f - t));
    case SsInterpolation::hermite:
      return Hermite(curve, t, start, end);
    case SsInterpolation::bezier:
      return Bezier(curve, t, start, end);
    // Any other kind holds the first key's value up to the next key.
    default:
      return start;
  }
}

SsCurve CurveBetween(const SsKeyframe& key1, const SsKeyframe& key2) {
  SsCurve curve = key1.curve;
  if (key1.ipType == SsInterpolation::bezier) {
    curve.startKeyTime = static_cast<float>(key1.time);
    curve.endKeyTime = static_cast<float>(key2.time);
  }
  return curve;
}

std::optional<float> InterpolateValue(const SsKeyframe& key1, float t, const SsKeyframe& key2) {
  const std::optional<float> start = ReadReal(key1.value);
  const std::optional<float> end = ReadReal(key2.value);
  if (!start || !end) return std::nullopt;
  return Interpolate(key1.ipType, CurveBetween(key1, key2), t, *start, *end);
}

}  // namespace articulated
