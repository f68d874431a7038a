#pragma once
// The rolling number of the HUD readouts and gauges: a changed value counts toward its new
// target, fast while far and slowing as it closes in, and never passes it.
#include <cstdint>
#include <limits>

namespace velkor::Interface {

struct eased_int_t {
  // A value never set takes the target at once. True when the first set changes the truncated
  // shown value, or for an immediate set (whose next step then reports the snap).
  bool set(std::int32_t new_target, bool immediate);
  // True when the truncated shown value changed or the value has just arrived.
  bool step(double dt);
  // What a readout shows, once set.
  std::int32_t truncated() const { return static_cast<std::int32_t>(shown); }

  std::int32_t target = std::numeric_limits<std::int32_t>::min();
  double shown = std::numeric_limits<double>::quiet_NaN();
  bool moving = false;
};

}  // namespace velkor::Interface
