#pragma once
// A streak primitive sent from its position to `end`: stretched along its flight and turned to
// face the camera around it.
#include "effect/billboard/primitive.h"
#include "effect/motion.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

inline void AimStreak(CPrimitive& streak, const D3DXVECTOR3& end) {
  streak.positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  const D3DXVECTOR3 flight = end - streak.desc.position;
  D3DXVec3Normalize(&streak.axis, &flight);
  streak.alignToAxis = true;
  streak.faceCameraAroundAxis = true;
}

}  // namespace efEffect
