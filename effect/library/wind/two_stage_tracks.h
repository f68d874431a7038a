#pragma once
// Two billboard tracks of the wind whorls: a pair that eases to P by the fraction Q[0] of the
// life and then on to (Q[1], Q[1]), and a single value that eases to P by the fraction Q[0] and
// holds it. The turning point T = Q[0] x duration is taken in single precision; both stay live.
#include "effect/motion.h"

namespace efEffect {

MotionSignature TrackLerp2TwoStage;
MotionSignature TrackLerp1Clamped;

}  // namespace efEffect
