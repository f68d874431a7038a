#pragma once
// Motion functions: the stateless curves that effects store in their tracks to animate a value of
// 1 to 4 floats from a start value over the time since the track began. In the comments n is
// elapsed / duration, t = ease(n), u = ease(elapsed), S the start value, P and Q the parameter
// blocks, lerp(A, B, k) = A + (B - A) k per component. A double time times a float value is
// converted to float first; phase boundaries are compared in float.
#include <cstdint>

#include "vlib/math/ease_functions.h"

namespace efEffect {

// The billboard layer's easings: double to float, the float widened where a curve uses it.
using EaseFunc = EaseFn;
// (out, start, elapsed, duration, ease, p, q) -> false only where a curve says so.
using MotionSignature = bool(float* out, const float* start, double elapsed, double duration,
                             EaseFunc ease, const float* p, const float* q);
using MotionFunc = MotionSignature*;

// The petal paths take a phase in hundredths in the easing argument instead of a function.
EaseFunc PhaseAsEase(int32_t hundredths);
int32_t PhaseOfEase(EaseFunc ease);

// lerp(S, P, t)
MotionSignature MotionLerp1;
MotionSignature MotionLerp2;
MotionSignature MotionLerp3;
MotionSignature MotionLerp4;
// lerp(S, P, min(1, ease(n / Q[0]))): the end value by the fraction Q[0] of the duration, then
// held; a fraction of 0 or less holds P from the start.
MotionSignature MotionLerp1Until;
MotionSignature MotionLerp2Until;
// S + P u; the duration is ignored.
MotionSignature MotionRate1;
MotionSignature MotionRate3;
MotionSignature MotionRate4;
// S + P u + 0.5 Q u^2 (P velocity, Q acceleration).
MotionSignature MotionBallistic3;
// S ease(e): rising until the fraction P[0] of the duration, held until Q[0], then falling.
MotionSignature MotionEnvelope1;
// An arc from S to P over (S + P) / 2 + Q in two quadratic pieces; false once y is 0 or below.
MotionSignature MotionBezierArc3;
// 70 % of the displacement P under a hop of height P.y, the rest under a hop of half of it.
MotionSignature MotionBounce3;
// Grows to the size P over 30 % of the duration, the width pinching to 0 four times in 60 %.
MotionSignature MotionSquash2;
// x, z: lerp(S, P, n); y peaks at P.y halfway and ends at S.y.
MotionSignature MotionHop3;
// S + (P - S + Q) t - Q t^2: from S to P bowed by Q.
MotionSignature MotionBulge3;
// S to the middle point P to the end point Q, with a sideways wobble in the middle phase.
MotionSignature MotionPetalPath3A;
MotionSignature MotionPetalPath3B;
// lerp(S, P, |sin angle|), the angle swinging from Q[0] by the span Q[1].
MotionSignature MotionPetalSwing2A;
MotionSignature MotionPetalSwing2B;
// lerp(S, P, t) plus a circle of radius Q[1] at angular speed Q[0], tilted by the angle Q[2].
MotionSignature MotionSpiral3;
// Changes nothing: the motion of every track until an effect sets one.
MotionSignature MotionNone;

}  // namespace efEffect
