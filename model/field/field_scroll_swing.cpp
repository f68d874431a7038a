/*
 * Turns a material's scroll values into a speed and a time, either steady or swinging back and
 * forth along a cosine. With a period of 4 and a clock of 6, the cosine is -1: the speed is
 * reversed and the time is 1.
 */
#include <cmath>

#include "model/field/field_subset_drawing.h"

namespace {

// 2 pi as the single-precision constant, widened.
constexpr double kTurn = static_cast<double>(6.2831855f);

// The period must not be zero; both callers test that first.
double SwingCosine(const SCommonMaterialExtend& e, double clock) {
  const double period = static_cast<double>(e.scroll_value3);
  return std::cos(kTurn * std::fmod(clock, period) / period);
}

}  // namespace

D3DXVECTOR2 ScrollSpeedAt(const SCommonMaterialExtend& e, double clock) {
  const D3DXVECTOR2 speed(e.scroll_value1, e.scroll_value2);
  if (e.scroll_value3 == 0.0f || SwingCosine(e, clock) >= 0.0) return speed;
  return D3DXVECTOR2(-speed.x, -speed.y);
}

float ScrollTimeAt(const SCommonMaterialExtend& e, double clock) {
  if (e.scroll_value3 == 0.0f) return static_cast<float>(clock);
  return static_cast<float>(std::fabs(SwingCosine(e, clock)));
}
