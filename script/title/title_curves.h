#pragma once
// The title's 23 easing curves of t in 0..1: the identity, quarter sines and cosines, repeated
// roots and powers, and the same on a triangle that peaks at t = 0.5.
inline constexpr int kTitleEaseCurveCount = 23;
using TitleEaseCurve = float (*)(double t);
extern const TitleEaseCurve TitleEaseCurves[kTitleEaseCurveCount];
