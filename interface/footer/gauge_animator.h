#pragma once
// A gauge value that runs toward its target: fast while far, slowing as it nears, snapping the
// last unit.
#include <cstdint>
#include <limits>

namespace velkor::Interface {

struct gauge_animator_t {
  // The target at once, or the value runs toward it from where it stands; a value never set
  // takes the target at once.
  void set(std::int32_t new_target, bool at_once);
  // True on the frame that snaps, otherwise whether the value's integer part changed.
  bool advance(double seconds);

  std::int32_t target = 0;
  double current = std::numeric_limits<double>::quiet_NaN();
  bool animating = false;
};

}  // namespace velkor::Interface
