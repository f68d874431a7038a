#pragma once
// A figure thrown up in an arc to a height and, over a whole span, back down to the floor; the
// heights are absolute, on the figure's own clock.
#include <cstdint>

#include "interface/motion/height_command.h"

namespace velkor::Interface {

class toss_t : public height_command_t {
 public:
  // Span 1 rises to `height` half way and comes back to 0; span 0.5 only rises.
  toss_t(implement_t* owner, std::int32_t unit, float height, double span, double duration);

  void advance(const inputter::state_t& state) override;

  double elapsed = 0.0;
  double duration;
  double span;
  // y(u) = a u² + b u + c, u = t × span + u0.
  double a;
  double b;
  double c;
  double u0;
};

}  // namespace velkor::Interface
