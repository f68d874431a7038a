/*
 * Shifts a point along its line to the camera eye and reports the ratio of the distances.
 */
#include "puppet/camera_pull.h"

#include <algorithm>

#include "device/graphics/application/d3d_application.h"

namespace velkor::puppet {

bool camera_pull(D3DXVECTOR3& position, float& factor, float distance) {
  if (distance == 0.0f || g_D3DApplication == nullptr) return false;
  const D3DXVECTOR3 eye = g_D3DApplication->eye;
  D3DXVECTOR3 towards = eye - position;
  const float old_distance = D3DXVec3Length(&towards);
  if (!(old_distance > 0.0f)) return false;
  // For distance 10, a point 12 away ends at max(2, 5) = 5, and one 3 away stays at 3.
  const float new_distance = std::max(old_distance - distance, std::min(old_distance, 5.0f));
  factor = new_distance / old_distance;
  position = eye - towards * factor;
  return true;
}

}  // namespace velkor::puppet
