#include "script/title/title_curves.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision values of pi and pi/2, as the curves were tuned with.
constexpr double kPi = 3.1415927410125732;
constexpr double kHalfPi = 1.5707963705062866;

double Tri(double t) { return static_cast<float>(2.0 * std::min(t, 1.0 - t)); }

double Roots(double v, int count) {
  for (int i = 0; i < count; ++i) v = std::sqrt(v);
  return v;
}

float F(double v) { return static_cast<float>(v); }

// Curves 8 and 19 raise 1 to a power: the constant 1.
float One(double) { return 1.0f; }
float Linear(double t) { return F(t); }
float SineIn(double t) { return F(std::sin(t * kHalfPi)); }
float CosineIn(double t) { return F((std::cos((1.0 - t) * kPi) + 1.0) * 0.5); }
float Root2(double t) { return F(Roots(t, 1)); }
float Root4(double t) { return F(Roots(t, 2)); }
float Root8(double t) { return F(Roots(t, 3)); }
float Root16(double t) { return F(Roots(t, 4)); }
float Square(double t) { return F(t * t); }
float Cube(double t) { return F(t * t * t); }
float Fourth(double t) { return F(t * t * t * t); }
float Triangle(double t) { return F(Tri(t)); }
float SineHump(double t) { return F(std::sin(kPi * t)); }
float CosineHump(double t) { return F((std::cos((2.0 * t - 1.0) * kPi) + 1.0) * 0.5); }
float TriRoot2(double t) { return F(Roots(Tri(t), 1)); }
float TriRoot4(double t) { return F(Roots(Tri(t), 2)); }
float TriRoot8(double t) { return F(Roots(Tri(t), 3)); }
float TriRoot16(double t) { return F(Roots(Tri(t), 4)); }
float TriSquare(double t) { const double v = Tri(t); return F(v * v); }
float TriCube(double t) { const double v = Tri(t); return F(v * v * v); }
float TriFourth(double t) { const double v = Tri(t); return F(v * v * v * v); }

}  // namespace

const TitleEaseCurve TitleEaseCurves[kTitleEaseCurveCount] = {
    One,      Linear,     SineIn,   CosineIn, Root2,    Root4,    Root8,    Root16,
    One,      Square,     Cube,     Fourth,   Triangle, SineHump, CosineHump,
    TriRoot2, TriRoot4,   TriRoot8, TriRoot16, One,     TriSquare, TriCube, TriFourth,
};
