#include "interface/footer/footer_hp_rule.h"

#include <algorithm>
#include <cmath>

namespace velkor::Interface {
namespace {

constexpr double kLargestHpNumber = 2147483647.0;

std::int32_t clamped_hp_int(double value) { return static_cast<std::int32_t>(std::min(std::trunc(value), kLargestHpNumber)); }

}  // namespace

footer_hp_shown_t footer_hp_shown(double max_hp, double hp) {
  const double maximum = max_hp >= 1.0 ? max_hp : 1.0;
  if (!(hp >= 1.0)) return {};
  const double shown = std::min(hp, maximum);
  footer_hp_shown_t result;
  // A maximum near the double's range overflows the product; the gauge is then full.
  const double percent = shown * 100.0 / maximum;
  result.percent = std::isfinite(percent) ? clamped_hp_int(std::min(percent, 100.0)) : 100;
  const double cap = std::max(1.0, std::trunc(maximum));
  result.number = clamped_hp_int(std::max(std::min(std::trunc(shown), cap), 1.0));
  return result;
}

}  // namespace velkor::Interface
