#pragma once
// The easing functions of effects and the title screen: t (normally 0..1) to a factor. The pi
// multiples are single-precision values widened to double, as the motions were tuned with.
using EaseFn = float (*)(double t);

float EaseLinear(double t);
float EaseSineQuarter(double t);  // sin(t pi/2)
float EaseSineArc(double t);      // sin(t pi)
float EaseSineArcAbs(double t);   // |sin(t pi)|
float EaseSineArc2(double t);     // |sin(t 2pi)|
float EaseSineArc4(double t);     // |sin(t 4pi)|
float EaseSqrt(double t);         // a negative t gives NaN
float EaseRoot4(double t);
float EaseRoot8(double t);
float EaseRoot16(double t);
float EaseSquare(double t);
float EaseCube(double t);
// Steps the global random engine once: 0 when the new value is odd, else t.
float EaseFlicker(double t);
