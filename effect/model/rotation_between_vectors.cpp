/*
 * Finds the axis from the cross product and the angle from the dot product; the inputs need not be
 * unit length.
 */
#include "effect/model/rotation_between_vectors.h"

#include <algorithm>
#include <cmath>

namespace efEffect {

bool RotationBetweenVectors(const D3DXVECTOR3& from, const D3DXVECTOR3& to, vector_rotation_t* rotation) {
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &from, &to);
  const float axisLength = D3DXVec3Length(&axis);
  const float lengths = D3DXVec3Length(&from) * D3DXVec3Length(&to);
  // Negated comparisons make NaN fail too.
  if (!(axisLength > 0.0f) || !(lengths > 0.0f)) return false;
  // Rounding can carry the quotient just past 1, where acos returns NaN.
  const float cosine = std::clamp(D3DXVec3Dot(&from, &to) / lengths, -1.0f, 1.0f);
  rotation->axis = axis / axisLength;
  rotation->angle = std::acos(cosine);
  return true;
}

}  // namespace efEffect
