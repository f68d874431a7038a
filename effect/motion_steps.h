#pragma once
// Per-component steps shared by the motion functions, in single precision.
#include <cstddef>

namespace efEffect {

inline constexpr float kMotionPi = 3.1415927f;

// out = a + (b - a) k
template <size_t N>
void LerpComponents(float* out, const float* a, const float* b, float k) {
  for (size_t i = 0; i < N; ++i) out[i] = a[i] + (b[i] - a[i]) * k;
}

// out = a + d k
template <size_t N>
void AddScaled(float* out, const float* a, const float* d, float k) {
  for (size_t i = 0; i < N; ++i) out[i] = a[i] + d[i] * k;
}

template <size_t N>
void CopyComponents(float* out, const float* a) {
  for (size_t i = 0; i < N; ++i) out[i] = a[i];
}

}  // namespace efEffect
