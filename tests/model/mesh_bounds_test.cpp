// Bounding boxes of mesh vertices, as they are and moved by a matrix, through a mesh's locked
// vertex buffer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <cstring>
#include <vector>

#include "model/mesh_bounds.h"

namespace {

// A mesh of positions each followed by a normal (24-byte vertices), counting its locks.
struct FakeMesh {
  // Six floats per vertex, which GetNumVertices and GetNumBytesPerVertex both assume, so fill it
  // through Add to keep the size a multiple of 6.
  std::vector<float> vertices;
  HRESULT lockResult = D3D_OK;
  // Recorded before the failure check, so it holds the flags of a failed lock too.
  uint32_t lockFlags = 0;
  // Counts successful locks only, so a balanced caller ends with locks equal to unlocks.
  int locks = 0;
  int unlocks = 0;

  void Add(float x, float y, float z) { vertices.insert(vertices.end(), {x, y, z, 0, 1, 0}); }
  HRESULT LockVertexBuffer(uint32_t flags, void** data) {
    lockFlags = flags;
    if (FAILED(lockResult)) return lockResult;
    ++locks;
    *data = vertices.data();
    return D3D_OK;
  }
  HRESULT UnlockVertexBuffer() {
    ++unlocks;
    return D3D_OK;
  }
  uint32_t GetNumVertices() const { return static_cast<uint32_t>(vertices.size() / 6); }
  uint32_t GetNumBytesPerVertex() const { return 6 * sizeof(float); }
};

// The extremes are spread over the three vertices: x runs from -4 to 2, y from -2 to 5, z from -6
// to 3.
FakeMesh SampleMesh() {
  FakeMesh mesh;
  mesh.Add(1, -2, 3);
  mesh.Add(-4, 5, 0.5f);
  mesh.Add(2, 0, -6);
  return mesh;
}

TEST(ComputeMeshBoundsTest, WithoutAMatrixTheBoxOfThePositionsReadOnly) {
  FakeMesh mesh = SampleMesh();
  D3DXVECTOR3 min, max;
  EXPECT_EQ(ComputeMeshBounds(&mesh, &min, &max, nullptr), D3D_OK);
  EXPECT_EQ(min, D3DXVECTOR3(-4, -2, -6));
  EXPECT_EQ(max, D3DXVECTOR3(2, 5, 3));  // the normals' 1 is not a position
  EXPECT_EQ(mesh.lockFlags, D3DLOCK_READONLY);
  EXPECT_EQ(mesh.locks, 1);
  EXPECT_EQ(mesh.unlocks, 1);
}

TEST(ComputeMeshBoundsTest, WithAMatrixEachPositionIsMovedAsAPointFirst) {
  FakeMesh mesh = SampleMesh();
  D3DXMATRIX turnAndMove;
  D3DXMatrixRotationY(&turnAndMove, D3DX_PI / 2);  // (x, y, z) -> (z, y, -x), nearly
  // D3DX multiplies row vectors, so the translation sits in the fourth row. It is set after the
  // rotation call, which writes the whole matrix.
  turnAndMove._41 = 10;
  turnAndMove._42 = 20;
  turnAndMove._43 = 30;
  D3DXVECTOR3 min, max;
  EXPECT_EQ(ComputeMeshBounds(&mesh, &min, &max, &turnAndMove), D3D_OK);
  // The vertices land near (13, 18, 29), (10.5, 25, 34) and (4, 20, 28). The tolerance is needed
  // because the cosine of a float quarter turn is not exactly 0.
  EXPECT_NEAR(min.x, 4.0f, 1e-5f);
  EXPECT_NEAR(min.y, 18.0f, 1e-5f);
  EXPECT_NEAR(min.z, 28.0f, 1e-5f);
  EXPECT_NEAR(max.x, 13.0f, 1e-5f);
  EXPECT_NEAR(max.y, 25.0f, 1e-5f);
  EXPECT_NEAR(max.z, 34.0f, 1e-5f);

  // A projective matrix divides by w.
  const D3DXMATRIX halving(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
  // Each w comes out as 2, so the untransformed box is halved. Halving these values is exact in
  // floats, which allows exact comparison.
  EXPECT_EQ(ComputeMeshBounds(&mesh, &min, &max, &halving), D3D_OK);
  EXPECT_EQ(min, D3DXVECTOR3(-2, -1, -3));
  EXPECT_EQ(max, D3DXVECTOR3(1, 2.5f, 1.5f));
  EXPECT_EQ(mesh.unlocks, 2);
}

TEST(ComputeMeshBoundsTest, AnEmptyMeshLeavesTheMatrixBoxInsideOutAndFailsWithout) {
  FakeMesh mesh;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXVECTOR3 min, max;
  EXPECT_EQ(ComputeMeshBounds(&mesh, &min, &max, &identity), D3D_OK);
  // These are FLT_MAX and its negative: with no vertex to narrow the box, min stays above max
  // although the call succeeds.
  EXPECT_EQ(min, D3DXVECTOR3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
  EXPECT_EQ(max, D3DXVECTOR3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));

  // One vector serves as both outputs, so a write to either would show.
  D3DXVECTOR3 untouched(1, 2, 3);
  EXPECT_EQ(ComputeMeshBounds(&mesh, &untouched, &untouched, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(untouched, D3DXVECTOR3(1, 2, 3));
  // Requires balance only, leaving open whether an empty mesh is locked at all.
  EXPECT_EQ(mesh.locks, mesh.unlocks);
}

TEST(ComputeMeshBoundsTest, AFailedLockIsReturnedWithoutAnUnlock) {
  FakeMesh mesh = SampleMesh();
  mesh.lockResult = D3DERR_INVALIDCALL;
  D3DXVECTOR3 min(1, 1, 1), max(1, 1, 1);
  EXPECT_EQ(ComputeMeshBounds(&mesh, &min, &max, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh.unlocks, 0);
  EXPECT_EQ(min, D3DXVECTOR3(1, 1, 1));
}

TEST(ComputeVertexBoundsTest, UnalignedVerticesReadAndVerticesTooShortForAPositionRefused) {
  // 13-byte vertices: a position and one byte, starting one byte into the buffer.
  std::vector<std::byte> bytes(1 + 2 * 13);
  const float first[3] = {1, 2, 3}, second[3] = {-1, 5, 0};
  std::memcpy(bytes.data() + 1, first, sizeof first);
  std::memcpy(bytes.data() + 14, second, sizeof second);
  // Two vertices with a 13-byte stride start at offsets 1 and 14, so they cannot both be
  // float-aligned.
  const MeshVertices vertices{bytes.data() + 1, 2, 13};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXVECTOR3 min, max;
  EXPECT_EQ(ComputeVertexBounds(vertices, &min, &max, &identity), D3D_OK);
  EXPECT_EQ(min, D3DXVECTOR3(-1, 2, 0));
  EXPECT_EQ(max, D3DXVECTOR3(1, 5, 3));

  // A position takes 12 bytes, so a stride of 8 is refused with or without a matrix.
  const MeshVertices tooShort{bytes.data(), 2, 8};
  EXPECT_EQ(ComputeVertexBounds(tooShort, &min, &max, &identity), D3DERR_INVALIDCALL);
  EXPECT_EQ(ComputeVertexBounds(tooShort, &min, &max, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
