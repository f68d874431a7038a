#pragma once
// How many multiples of a period a frame crossed: floor(t / P) - floor((t - dt) / P).
#include <cmath>

namespace efEffect {

inline int PeriodsCrossed(double elapsed, double dt, double period) {
  return static_cast<int>(std::floor(elapsed / period) - std::floor((elapsed - dt) / period));
}

// True in the one frame whose elapsed time reaches `mark`.
inline bool CrossesMark(double elapsed, double dt, double mark) { return elapsed >= mark && elapsed - dt < mark; }

}  // namespace efEffect
