/*
 * Easing curves whose results are rounded to float precision.
 */
#include "effect/easing.h"

#include <cmath>

namespace efEffect {

double EaseLinear(double x) { return static_cast<float>(x); }

// A negative x gives NaN.
double EaseSqrt(double x) { return static_cast<float>(std::sqrt(x)); }

}  // namespace efEffect
