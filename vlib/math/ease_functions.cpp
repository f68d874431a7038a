/*
 * Turns a progress value into a factor with sines, repeated square roots or powers, computed in
 * double and narrowed to float at the end. The functions share one signature, so callers can hold
 * any of them as an EaseFn.
 */
#include "vlib/math/ease_functions.h"

#include <cmath>

#include "vlib/random/random_engine.h"

namespace {

constexpr double kEaseHalfPi = 1.5707963705062866;
constexpr double kEasePi = 3.1415927410125732;
constexpr double kEaseTwoPi = 6.2831854820251465;
constexpr double kEaseFourPi = 12.566370964050293;

// Each pass halves the exponent, so three passes give the eighth root.
double RepeatedRoots(double v, int count) {
  for (int i = 0; i < count; ++i) v = std::sqrt(v);
  return v;
}

float AsFloat(double v) { return static_cast<float>(v); }

}  // namespace

float EaseLinear(double t) { return AsFloat(t); }
float EaseSineQuarter(double t) { return AsFloat(std::sin(t * kEaseHalfPi)); }
float EaseSineArc(double t) { return AsFloat(std::sin(t * kEasePi)); }
// kEasePi lies slightly above pi, so at t = 1 the sine is a tiny negative number, which the
// absolute value turns positive.
float EaseSineArcAbs(double t) { return AsFloat(std::fabs(std::sin(t * kEasePi))); }
float EaseSineArc2(double t) { return AsFloat(std::fabs(std::sin(t * kEaseTwoPi))); }
float EaseSineArc4(double t) { return AsFloat(std::fabs(std::sin(t * kEaseFourPi))); }
float EaseSqrt(double t) { return AsFloat(RepeatedRoots(t, 1)); }
float EaseRoot4(double t) { return AsFloat(RepeatedRoots(t, 2)); }
float EaseRoot8(double t) { return AsFloat(RepeatedRoots(t, 3)); }
float EaseRoot16(double t) { return AsFloat(RepeatedRoots(t, 4)); }
float EaseSquare(double t) { return AsFloat(t * t); }
float EaseCube(double t) { return AsFloat(t * t * t); }

float EaseFlicker(double t) { return (velkor::random_u32() & 1u) != 0 ? 0.0f : AsFloat(t); }
