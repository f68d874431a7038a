/*
 * Builds the rotation that follows a look direction: a turn about the vertical, a tilt, both
 * combined, or the identity when neither bit is set.
 */
#include <cmath>

#include "model/field/field_subset_drawing.h"

namespace {
// pi / 2 as the single-precision constant.
constexpr float kQuarterTurn = 1.5707964f;
}  // namespace

D3DXQUATERNION TraceRotation(uint32_t mask, const D3DXVECTOR3& look, const D3DXVECTOR3& up) {
  D3DXQUATERNION rotation(0.0f, 0.0f, 0.0f, 1.0f);
  D3DXQUATERNION yaw(0.0f, 0.0f, 0.0f, 1.0f);
  if (mask & kMaterialTrace2) {
    const D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
    D3DXQuaternionRotationAxis(&yaw, &axis, std::atan2(look.x, look.z));
    rotation = yaw;
  }
  if (mask & kMaterialTrace1) {
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &up, &look);
    const float length = D3DXVec3Length(&look);
    D3DXQUATERNION pitch(0.0f, 0.0f, 0.0f, 1.0f);
    // A level look tilts by -pi/2 and one straight down by 0. A zero-length look keeps the
    // identity and avoids the division.
    if (length > 0.0f) D3DXQuaternionRotationAxis(&pitch, &axis, std::asin(-look.y / length) - kQuarterTurn);
    if (mask & kMaterialTrace2) {
      D3DXQuaternionMultiply(&rotation, &yaw, &pitch);
    } else {
      rotation = pitch;
    }
  }
  return rotation;
}
