#pragma once
// The effect camera's path: keys of 14 floats placed at ascending times from 0 to 1.
#include <array>
#include <vector>

namespace efEffect {

struct SKeyframeKey {
  std::array<float, 14> values{};

  SKeyframeKey operator-(const SKeyframeKey& other) const;
  SKeyframeKey operator+(const SKeyframeKey& other) const;
  SKeyframeKey operator*(float factor) const;
  bool operator==(const SKeyframeKey& other) const = default;
};

struct SKeyframeCurve {
  std::vector<SKeyframeKey> keys;
  double length = 0.0;        // total length; 0 shows the last key
  std::vector<double> times;  // one per key
};

// The key at t into `key`; with no keys `key` is left as it was. Two keys blend by t alone;
// with more, the segment whose times hold t blends by the fraction of it.
void EvaluateKeyframeCurve(const SKeyframeCurve& curve, double t, SKeyframeKey* key);

}  // namespace efEffect
