#pragma once
// The values the command makers work out before a command exists: the toss arc, the clamped time
// scale and the step-back facing.
#include <cstdint>

namespace velkor::Interface {

// y(u) = a·(u + shift)² + b·(u + shift) + c through (0, 0), (0.5, h), (1, 0), fitted in double
// precision.
struct toss_arc_t {
  double a;
  double b;
  double c;
  double shift;

  double at(double u) const {
    const double x = u + shift;
    return a * x * x + b * x + c;
  }
};
toss_arc_t fit_toss_arc(double height);

// At least 2^-52 so scaled time always advances; NaN stays NaN.
double clamp_time_scale(double k);

// The facing a unit steps back to: the angle of the direction's step plus a quarter turn; NaN
// (keep the facing) for no direction.
float stepback_facing(std::int32_t direction);

}  // namespace velkor::Interface
