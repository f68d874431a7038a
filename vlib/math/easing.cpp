/*
 * Computes an animation curve chosen by number, using small power helpers and no stored state.
 * Cases 4 to 15 run in threes for the square, cube, fourth and fifth powers: slow start, slow end,
 * then both halves joined at t = 0.5. No case clamps t, and several leave 0..1 on the way.
 */
#include "vlib/math/easing.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

double square(double v) { return v * v; }
double cube(double v) { return v * v * v; }
double fourth(double v) { return v * v * v * v; }
double fifth(double v) { return v * v * v * v * v; }
double power_of_two(double v) { return std::pow(2.0, v); }

}  // namespace

double EaseCurve(unsigned curve, double t) {
  const double u = 2.0 * t;
  switch (curve) {
    case 0: return t;
    case 1: return std::sin(t * kPi / 2.0);
    case 2: return std::sin((t - 1.0) * kPi / 2.0) + 1.0;
    case 3: return (std::sin((t - 0.5) * kPi) + 1.0) * 0.5;
    case 4: return square(t);
    case 5: return (2.0 - t) * t;
    case 6: {
      if (u < 1.0) return 0.5 * square(u);
      const double v = u - 1.0;
      // At t = 0.5, v is 0 and the result 0.5, where the first half ends; t = 0.75 gives 0.875.
      return -0.5 * ((v - 2.0) * v - 1.0);
    }
    case 7: return cube(t);
    case 8: return cube(t - 1.0) + 1.0;
    case 9: {
      if (u < 1.0) return 0.5 * cube(u);
      const double w = u - 2.0;
      return 0.5 * (cube(w) + 2.0);
    }
    case 10: return fourth(t);
    case 11: return 1.0 - fourth(t - 1.0);
    case 12: {
      if (u < 1.0) return 0.5 * fourth(u);
      const double w = u - 2.0;
      // An even power loses the sign of w, hence the negative factor here where the cube and fifth
      // use a positive one.
      return -0.5 * (fourth(w) - 2.0);
    }
    case 13: return fifth(t);
    case 14: return fifth(t - 1.0) + 1.0;
    case 15: {
      if (u < 1.0) return 0.5 * fifth(u);
      const double w = u - 2.0;
      return 0.5 * (fifth(w) + 2.0);
    }
    // 2^8 - 1 is 255, so the curve runs exactly from 0 to 1.
    case 16: return (power_of_two(8.0 * t) - 1.0) / 255.0;
    case 17: return 1.0 - power_of_two(-8.0 * t);
    case 18: {
      const double v = u - 1.0;
      if (u < 1.0) return 0.5 * power_of_two(10.0 * v);
      return 0.5 * (2.0 - power_of_two(-10.0 * v));
    }
    case 19: return 1.0 - std::sqrt(1.0 - t);
    case 20: return std::sqrt(t);
    // The root is real only for t from 0 to 2; beyond that the result is NaN.
    case 21: return std::sqrt(1.0 - square(t - 1.0));
    // The two constants differ by 1, so t = 1 gives 1; earlier the curve dips below zero, to about
    // -0.088 at t = 0.5.
    case 22: return (2.70158 * t - 1.70158) * square(t);
    case 23: return (2.70158 * (t - 1.0) + 1.70158) * square(t - 1.0) + 1.0;
    case 24: {
      if (t < 0.5) return 2.0 * square(t) * (7.0 * t - 2.5);
      const double m = t - 1.0;
      return 2.0 * square(m) * (7.0 * m + 2.5) + 1.0;
    }
    case 25: return std::sin(4.5 * kPi * t) * fourth(t);
    case 26: return 1.0 - fourth(t - 1.0) * std::cos(4.5 * kPi * t);
    case 27:
      if (t < 0.45) return 8.0 * fourth(t) * std::sin(9.0 * kPi * t);
      // This middle piece climbs from about 0.06 through 0.5 to about 0.94, linking the two
      // swinging ends.
      if (t < 0.55) return 0.75 * std::sin(4.0 * kPi * t) + 0.5;
      return 1.0 - 8.0 * fourth(t - 1.0) * std::sin(9.0 * kPi * t);
    case 28: return std::fabs(std::sin(3.5 * kPi * t)) * power_of_two(6.0 * (t - 1.0));
    case 29: return 1.0 - std::fabs(std::cos(3.5 * kPi * t)) * power_of_two(-6.0 * t);
    case 30:
      // Both halves give 0.5 at t = 0.5, so the bounces join without a jump.
      if (t < 0.5) return 8.0 * power_of_two(8.0 * (t - 1.0)) * std::fabs(std::sin(7.0 * kPi * t));
      return 1.0 - 8.0 * power_of_two(-8.0 * t) * std::fabs(std::sin(7.0 * kPi * t));
    case 31: return 1.0;
    default: return t;
  }
}
