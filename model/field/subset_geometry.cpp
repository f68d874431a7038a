/*
 * Walks the vertices of a mesh under a lock, either folding listed positions into a box or
 * rewriting tangent frames in place. Both functions find the declaration elements they need with
 * FindDeclElement and hand the lock's own result back at the end.
 */
#include "model/field/subset_geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/field/locked_vertices.h"
#include "model/object/d3d_mesh.h"
#include "model/object/vertex_declaration_elements.h"

HRESULT ComputeSubsetBounds(D3DMesh* container, const std::vector<uint16_t>& vertices, D3DXVECTOR3* boxMin,
                            D3DXVECTOR3* boxMax) {
  *boxMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  *boxMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  ID3DXMesh* mesh = container != nullptr ? container->MeshData.pMesh : nullptr;
  LockedVertices locked(mesh, D3DLOCK_READONLY);
  if (!locked.ok()) return locked.result();
  const int32_t position = FindDeclElement(mesh, D3DDECLUSAGE_POSITION, 0);
  for (const uint16_t index : vertices) {
    D3DXVECTOR3 p;
    // Stopping here leaves the box widened by the vertices before the unreadable one, so a caller
    // must not use it after a failure.
    if (!locked.Read(index, position, p)) return E_FAIL;
    boxMin->x = std::min(boxMin->x, p.x);
    boxMin->y = std::min(boxMin->y, p.y);
    boxMin->z = std::min(boxMin->z, p.z);
    boxMax->x = std::max(boxMax->x, p.x);
    boxMax->y = std::max(boxMax->y, p.y);
    boxMax->z = std::max(boxMax->z, p.z);
  }
  return locked.result();
}

HRESULT RotateTangentFrames(ID3DXMesh* mesh) {
  if (mesh == nullptr) return E_FAIL;
  const int32_t normalAt = FindDeclElement(mesh, D3DDECLUSAGE_NORMAL, 0);
  const int32_t tangentAt = FindDeclElement(mesh, D3DDECLUSAGE_TANGENT, 0);
  const int32_t binormalAt = FindDeclElement(mesh, D3DDECLUSAGE_BINORMAL, 0);
  // Checked before the lock, so a mesh lacking one of the three is left untouched.
  if (normalAt < 0 || tangentAt < 0 || binormalAt < 0) return E_FAIL;
  LockedVertices locked(mesh, 0);
  if (!locked.ok()) return locked.result();
  for (uint32_t i = 0; i < locked.count(); ++i) {
    D3DXVECTOR3 n, t;
    if (!locked.Read(i, normalAt, n) || !locked.Read(i, tangentAt, t)) return E_FAIL;
    D3DXVECTOR3 b;
    D3DXVec3Cross(&b, &n, &t);
    b = -b;
    D3DXMATRIX turn;
    // N = (1, 0, 0) gives angle 0: T = (0, 0, 1) then lands unchanged in BINORMAL and TANGENT
    // becomes (0, 1, 0). Both results derive from the stored tangent, so a second call on the same
    // mesh turns the frames again.
    D3DXMatrixRotationAxis(&turn, &n, std::atan2(-n.z, n.x));
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &t, &turn);
    locked.Write(i, tangentAt, b);
    locked.Write(i, binormalAt, turned);
  }
  return locked.result();
}
