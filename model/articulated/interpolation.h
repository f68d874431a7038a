#pragma once
// The key interpolations of SpriteStudio data, in single precision.
#include <optional>

#include "model/articulated/ss_project.h"

namespace articulated {

// From `start` (t = 0) to `end` (t = 1) by the kind's curve; none and unknown kinds give start.
float Interpolate(SsInterpolation kind, const SsCurve& curve, float t, float start, float end);

// key1's curve with the key times filled in as bezier needs them.
SsCurve CurveBetween(const SsKeyframe& key1, const SsKeyframe& key2);

// key1's value towards key2's at t, by key1's kind; nothing when either value is no real.
std::optional<float> InterpolateValue(const SsKeyframe& key1, float t, const SsKeyframe& key2);

}  // namespace articulated
