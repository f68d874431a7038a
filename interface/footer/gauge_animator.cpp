/*
 * Moves a value toward its target at a rate that grows with the distance left.
 */
#include "interface/footer/gauge_animator.h"

#include <algorithm>
#include <cmath>

namespace velkor::Interface {

void gauge_animator_t::set(std::int32_t new_target, bool at_once) {
  target = new_target;
  if (std::isnan(current) || at_once) {
    current = target;
    // Makes the next advance snap at distance 0 and return true, so the jump is reported.
    if (at_once) animating = true;
    return;
  }
  if (current != static_cast<double>(target)) animating = true;
}

bool gauge_animator_t::advance(double seconds) {
  if (!animating) return false;
  const double d = static_cast<double>(target) - current;
  const double distance = std::fabs(d);
  if (distance < 1.0) {
    current = target;
    animating = false;
    return true;
  }
  const double before = std::trunc(current);
  // From 0 to 16 in 0.1 s: 16^0.75 is 8, times 15 times 0.1 is 12. The cap prevents overshoot.
  const double step = std::min(distance, std::pow(distance, 0.75) * 15.0 * seconds);
  current += d < 0.0 ? -step : step;
  return std::trunc(current) != before;
}

}  // namespace velkor::Interface
