#pragma once
// The bounding box of a mesh's vertex positions, as they are or moved by a matrix.
#include <concepts>
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/hresult.h"

// `count` vertices `stride` bytes apart from `data`, each beginning with its position.
struct MeshVertices {
  const void* data = nullptr;
  uint32_t count = 0;
  uint32_t stride = 0;
};

// Without a matrix, the box of the positions as D3DXComputeBoundingBox gives it (and its
// result: D3DERR_INVALIDCALL for no vertices). With one, every position is transformed as a
// point first and the box starts empty (min at FLT_MAX, max at -FLT_MAX), so no vertices leave
// it so. D3DERR_INVALIDCALL when a vertex is too short to hold a position.
HRESULT ComputeVertexBounds(const MeshVertices& vertices, D3DXVECTOR3* min, D3DXVECTOR3* max,
                            const D3DXMATRIX* matrix);

// What the bounds need of a mesh: its vertex buffer, locked and unlocked, and its vertex count
// and size.
template <typename Mesh>
concept VertexBufferMesh = requires(Mesh& mesh, void** data) {
  { mesh.LockVertexBuffer(D3DLOCK_READONLY, data) } -> std::convertible_to<HRESULT>;
  { mesh.UnlockVertexBuffer() } -> std::convertible_to<HRESULT>;
  { mesh.GetNumVertices() } -> std::convertible_to<uint32_t>;
  { mesh.GetNumBytesPerVertex() } -> std::convertible_to<uint32_t>;
};

// ComputeVertexBounds over the mesh's vertex buffer, locked read-only for the time; a failed
// lock is returned as it is.
template <VertexBufferMesh Mesh>
HRESULT ComputeMeshBounds(Mesh* mesh, D3DXVECTOR3* min, D3DXVECTOR3* max,
                          const D3DXMATRIX* matrix) {
  void* data = nullptr;
  const HRESULT locked = mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(locked)) return locked;
  const MeshVertices vertices{data, static_cast<uint32_t>(mesh->GetNumVertices()),
                              static_cast<uint32_t>(mesh->GetNumBytesPerVertex())};
  const HRESULT result = ComputeVertexBounds(vertices, min, max, matrix);
  mesh->UnlockVertexBuffer();
  return result;
}
