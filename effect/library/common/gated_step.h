#pragma once
// The step an effect gives what it carries: the frame's dt while its update mask meets the
// global update gate, else 0. Requesters that run a carrier unlisted pass it the raw dt, so the
// carrier applies the gate itself.
#include "effect/effect.h"
#include "effect/effect_globals.h"

namespace efEffect {

inline double GatedStep(const CEffect& effect, double dt) {
  return (effect.updateMask & EffectUpdateMask) != 0 ? dt : 0.0;
}

}  // namespace efEffect
