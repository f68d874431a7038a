/*
 * Converts raw request values into the sizes and whole numbers that arms use.
 */
#include "effect/dispatch/arm_values.h"

#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

struct zero_scale_t {
  int32_t id;
  float scale;
};

constexpr zero_scale_t kZeroScales[] = {
    {63, 5.0f}, {64, 5.0f}, {633, 5.0f}, {601, 6.0f}, {629, 6.0f},
    {630, 6.0f}, {602, 7.0f}, {632, 7.0f}, {672, 3.0f}, {87, 7.0f}, {387, 7.0f},
};

}  // namespace

float ScaleForZero(int32_t id, float scale) {
  // Negative zero also compares equal and is replaced; NaN does not and passes through.
  if (scale != 0.0f) return scale;
  for (const zero_scale_t& entry : kZeroScales) {
    if (entry.id == id) return entry.scale;
  }
  return scale;
}

// The bits must hold a float: 2.9 gives 2.
int32_t WholeParam(SEffectParam param) { return velkor::truncate_to_int32(param.AsFloat()); }

}  // namespace efEffect
