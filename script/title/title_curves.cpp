/*
 * Supplies the easing functions that title animation tracks select by number from one table. The
 * functions here add cosine shapes and triangle variants to the shared Ease functions; each
 * variant first folds t with Tri and then applies a root or power.
 */
#include "script/title/title_curves.h"

#include <algorithm>
#include <cmath>

#include "vlib/math/ease_functions.h"

namespace {

// The single-precision value of pi, as the curves were tuned with.
constexpr double kPi = 3.1415927410125732;

// Folds t so that it rises and falls again: 0.25 and 0.75 both give 0.5. The result is rounded to
// single precision before a further curve uses it.
double Tri(double t) { return static_cast<float>(2.0 * std::min(t, 1.0 - t)); }

float F(double v) { return static_cast<float>(v); }

// Curves 8 and 19 raise 1 to a power: the constant 1.
float One(double) { return 1.0f; }
float CosineIn(double t) { return F((std::cos((1.0 - t) * kPi) + 1.0) * 0.5); }
float Fourth(double t) { return F(t * t * t * t); }
float Triangle(double t) { return F(Tri(t)); }
float CosineHump(double t) { return F((std::cos((2.0 * t - 1.0) * kPi) + 1.0) * 0.5); }
float TriRoot2(double t) { return EaseSqrt(Tri(t)); }
float TriRoot4(double t) { return EaseRoot4(Tri(t)); }
float TriRoot8(double t) { return EaseRoot8(Tri(t)); }
float TriRoot16(double t) { return EaseRoot16(Tri(t)); }
float TriSquare(double t) { return EaseSquare(Tri(t)); }
float TriCube(double t) { return EaseCube(Tri(t)); }
float TriFourth(double t) { return Fourth(Tri(t)); }

}  // namespace

// A track's curve number is the index here, so moving an entry changes existing animations.
const TitleEaseCurve TitleEaseCurves[kTitleEaseCurveCount] = {
    One,       EaseLinear, EaseSineQuarter, CosineIn,   EaseSqrt,    EaseRoot4, EaseRoot8, EaseRoot16,
    One,       EaseSquare, EaseCube,        Fourth,     Triangle,    EaseSineArc, CosineHump,
    TriRoot2,  TriRoot4,   TriRoot8,        TriRoot16,  One,         TriSquare, TriCube,   TriFourth,
};
