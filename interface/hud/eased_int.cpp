/*
 * Rolls a displayed number toward its target: set picks the target and decides between jumping and
 * rolling, and step moves the number by the elapsed time.
 */
#include "interface/hud/eased_int.h"

#include <algorithm>
#include <cmath>

namespace velkor::Interface {

bool eased_int_t::set(std::int32_t new_target, bool immediate) {
  target = new_target;
  const double t = static_cast<double>(new_target);
  if (std::isnan(shown)) {
    shown = t;
    moving = false;
    return true;
  }
  if (immediate) {
    shown = t;
    // Stays on so that the next step finds distance 0 and returns true once.
    moving = true;
    return true;
  }
  moving = t != shown;
  return false;
}

bool eased_int_t::step(double dt) {
  if (!moving) return false;
  const double d = static_cast<double>(target) - shown;
  const double distance = std::fabs(d);
  if (distance < 1.0) {
    shown = target;
    moving = false;
    return true;
  }
  const double before = std::trunc(shown);
  // Distance 16 at dt 0.02 moves 8 * 0.02 * 15 = 2.4; the min keeps a long dt from overshooting.
  const double s = std::min(distance, std::pow(distance, 0.75) * dt * 15.0);
  shown += d < 0.0 ? -s : s;
  return std::trunc(shown) != before;
}

}  // namespace velkor::Interface
