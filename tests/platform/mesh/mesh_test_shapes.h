#pragma once
// Small meshes the mesh tests build: a unit cube around the origin and a quad, made without a
// device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/mesh/d3dx_mesh.h"

namespace mesh_test {

struct PositionNormal {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
};

// Fills a mesh of `fvf` (position first) with the positions, 16-bit indices and face attributes.
inline ComPtr<ID3DXMesh> MakeMesh(uint32_t fvf, const std::vector<D3DXVECTOR3>& positions,
                                  const std::vector<uint16_t>& indices,
                                  const std::vector<uint32_t>& attributes = {}) {
  ComPtr<ID3DXMesh> mesh;
  EXPECT_EQ(D3DXCreateMeshFVF(uint32_t(indices.size() / 3), uint32_t(positions.size()),
                              D3DXMESH_SYSTEMMEM, fvf, nullptr, mesh.put()),
            D3D_OK);
  if (!mesh) return mesh;
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  uint8_t* vertices = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)), D3D_OK);
  std::memset(vertices, 0, size_t{stride} * positions.size());
  for (size_t i = 0; i < positions.size(); ++i)
    std::memcpy(vertices + i * stride, &positions[i], sizeof(D3DXVECTOR3));
  mesh->UnlockVertexBuffer();
  void* index = nullptr;
  EXPECT_EQ(mesh->LockIndexBuffer(0, &index), D3D_OK);
  std::memcpy(index, indices.data(), indices.size() * 2);
  mesh->UnlockIndexBuffer();
  uint32_t* ids = nullptr;
  EXPECT_EQ(mesh->LockAttributeBuffer(0, &ids), D3D_OK);
  for (size_t i = 0; i < indices.size() / 3; ++i)
    ids[i] = i < attributes.size() ? attributes[i] : 0;
  mesh->UnlockAttributeBuffer();
  return mesh;
}

// The eight corners of the cube from -1 to 1, shared by its twelve faces (clockwise seen from
// outside, as Direct3D's front faces are).
inline std::vector<D3DXVECTOR3> CubeCorners() {
  std::vector<D3DXVECTOR3> corners;
  for (int i = 0; i < 8; ++i)
    corners.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
  return corners;
}

inline std::vector<uint16_t> CubeIndices() {
  // Each side as a quad a-b-c-d, clockwise from outside.
  const uint16_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<uint16_t> indices;
  for (const auto& s : sides) indices.insert(indices.end(), {s[0], s[1], s[2], s[0], s[2], s[3]});
  return indices;
}

}  // namespace mesh_test
