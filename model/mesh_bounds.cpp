/*
 * Finds the smallest box around a run of vertex positions. Without a matrix the library's own
 * function does it; with one, each position is copied out, transformed and merged into the box,
 * and the vertex data itself is not changed.
 */
#include "model/mesh_bounds.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr float kLargestFloat = 3.4028235e38f;

}  // namespace

HRESULT ComputeVertexBounds(const MeshVertices& vertices, D3DXVECTOR3* min, D3DXVECTOR3* max,
                            const D3DXMATRIX* matrix) {
  // The stride matters only when there is a vertex to read, so an empty run passes this check
  // whatever its stride.
  if (vertices.count != 0 && vertices.stride < sizeof(D3DXVECTOR3)) return D3DERR_INVALIDCALL;
  if (matrix == nullptr) {
    return D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(vertices.data), vertices.count,
                                  vertices.stride, min, max);
  }
  D3DXVECTOR3 low(kLargestFloat, kLargestFloat, kLargestFloat);
  D3DXVECTOR3 high(-kLargestFloat, -kLargestFloat, -kLargestFloat);
  const auto* bytes = static_cast<const std::byte*>(vertices.data);
  for (uint32_t i = 0; i < vertices.count; ++i) {
    D3DXVECTOR3 position;
    std::memcpy(&position, bytes + std::size_t{vertices.stride} * i, sizeof position);
    D3DXVec3TransformCoord(&position, &position, matrix);
    D3DXVec3Minimize(&low, &low, &position);
    D3DXVec3Maximize(&high, &high, &position);
  }
  *min = low;
  *max = high;
  return D3D_OK;
}
