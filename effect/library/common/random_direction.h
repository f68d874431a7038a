#pragma once
// The random direction of the stone sprays and sparks: two angle draws 2 pi u, u in [0, 1], the
// pitch first.
#include "effect/effect_random.h"
#include "effect/library/spawners/particle_making.h"

namespace efEffect {

// (cos p cos y, sin p, cos p sin y).
inline D3DXVECTOR3 DrawPitchFirstDirection() {
  const float pitch = kFullTurn * DrawAmount();
  const float yaw = kFullTurn * DrawAmount();
  return UnitVectorOfAngles(pitch, yaw);
}

// The same from angles drawn in [0, 1) each.
inline D3DXVECTOR3 DrawPitchFirstDirectionBelowOne() {
  const float pitch = kFullTurn * DrawBelowOne();
  const float yaw = kFullTurn * DrawBelowOne();
  return UnitVectorOfAngles(pitch, yaw);
}

}  // namespace efEffect
