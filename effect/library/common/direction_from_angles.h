#pragma once
// The unit vector of a yaw about the vertical and a pitch above the horizontal, worked out in
// double precision.
#include <cmath>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

inline D3DXVECTOR3 DirectionFromAngles(double yaw, double pitch) {
  return D3DXVECTOR3(static_cast<float>(std::cos(pitch) * std::cos(yaw)), static_cast<float>(std::sin(pitch)),
                     static_cast<float>(std::cos(pitch) * std::sin(yaw)));
}

}  // namespace efEffect
