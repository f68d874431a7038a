#pragma once
// The easing curves that effect tracks pass to their motion functions.

namespace efEffect {

// x, as a float.
double EaseLinear(double x);
// The square root of x, as a float.
double EaseSqrt(double x);

}  // namespace efEffect
