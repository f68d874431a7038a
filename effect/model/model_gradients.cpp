// Colouring a mesh row by row, in its existing vertices.
#include <algorithm>
#include <cmath>

#include "effect/model/model_mesh.h"
#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

// Clamps before narrowing, since a cast alone would wrap 256 to 0.
uint8_t ClampedAlpha(int64_t alpha) { return static_cast<uint8_t>(std::clamp<int64_t>(alpha, 0, 255)); }

void FillRow(SModelVertex* vertex, uint32_t count, uint32_t argb) {
  for (uint32_t i = 0; i < count; ++i) vertex[i].colour = argb;
}

void FillRowAlpha(SModelVertex* vertex, uint32_t count, uint8_t alpha) {
  for (uint32_t i = 0; i < count; ++i) vertex[i].colour = WithAlpha(vertex[i].colour, alpha);
}

}  // namespace

// Mixes the four channels separately for each row, alpha included. With 4 rows and a linear ease,
// a channel running from 1 to 0 is 0.75 in row 1, byte 191. An ease that overshoots is clamped
// when packed.
bool C3DModel::SetColorGradient(const float_color_t& a, const float_color_t& b, EaseFunc ease) {
  const bool written = WriteRows([&](uint32_t row, SModelVertex* vertex, uint32_t count) {
    const auto k = static_cast<float>(ease(RowFraction(row)));
    float_color_t mixed;
    for (size_t c = 0; c < mixed.size(); ++c) mixed[c] = a[c] + (b[c] - a[c]) * k;
    FillRow(vertex, count, PackColor(mixed));
  });
  // `colour` follows the first end of the gradient, and only once the vertices were written.
  if (written) colour = PackColor(a);
  return written;
}

bool C3DModel::SetAlphaGradient(int a, int b, EaseFunc ease) {
  return WriteRows([&](uint32_t row, SModelVertex* vertex, uint32_t count) {
    const double step = ease(RowFraction(row)) * (static_cast<double>(b) - a);
    // The step is truncated toward zero before it is added: from 200 to 100, an eighth of the way
    // is -12.5, so the alpha is 188. The 64-bit sum cannot overflow before the clamp.
    FillRowAlpha(vertex, count, ClampedAlpha(static_cast<int64_t>(a) + velkor::truncate_to_int32(step)));
  });
}

bool C3DModel::FillColor(uint32_t argb) {
  const bool written = WriteRows([argb](uint32_t, SModelVertex* vertex, uint32_t count) {
    FillRow(vertex, count, argb);
  });
  if (written) colour = argb;
  return written;
}

// Keeps each vertex's red, green and blue, and leaves `colour` unchanged.
bool C3DModel::FillAlpha(int alpha) {
  const uint8_t clamped = ClampedAlpha(alpha);
  return WriteRows([clamped](uint32_t, SModelVertex* vertex, uint32_t count) {
    FillRowAlpha(vertex, count, clamped);
  });
}

}  // namespace efEffect
