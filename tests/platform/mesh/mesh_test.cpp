// Meshes without a device: clones between layouts, the attribute table, computed normals and
// tangents, bounds, ray hits and adjacency, and the refusal of indices past the vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"
#include "tests/platform/mesh/mesh_test_shapes.h"

namespace {

using mesh_test::CubeCorners;
using mesh_test::CubeIndices;
using mesh_test::MakeMesh;

// Twelve bytes of position and twelve of normal, the same 24 bytes in the same order as
// PositionNormal, so a vertex can be copied straight into that struct.
constexpr uint32_t kPositionNormal = D3DFVF_XYZ | D3DFVF_NORMAL;

// Steps by the mesh's own stride and copies the first 24 bytes of each vertex, so layouts with
// more data after the normal can be compared too. The mesh must begin with position and normal:
// with positions alone the copy would run on into the next vertex.
std::vector<mesh_test::PositionNormal> ReadPositionNormals(ID3DXMesh* mesh) {
  std::vector<mesh_test::PositionNormal> out(mesh->GetNumVertices());
  uint8_t* bytes = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&bytes)), D3D_OK);
  for (size_t i = 0; i < out.size(); ++i)
    std::memcpy(&out[i], bytes + i * mesh->GetNumBytesPerVertex(), sizeof out[i]);
  mesh->UnlockVertexBuffer();
  return out;
}

TEST(Mesh, CloneToAnotherFvfKeepsPositionsNormalsAndIndices) {
  // The source vertex takes 12 + 12 + 8 = 32 bytes and the clone's 12 + 12 + 4 = 28, so a clone
  // that copied the buffer as one block would fail the comparison below.
  ComPtr<ID3DXMesh> mesh = MakeMesh(kPositionNormal | D3DFVF_TEX1, CubeCorners(), CubeIndices());
  // MakeMesh leaves everything after the position zero. Without real normals here, a clone that
  // dropped them would still compare equal.
  ASSERT_EQ(D3DXComputeNormals(mesh.get(), nullptr), D3D_OK);
  const auto before = ReadPositionNormals(mesh.get());

  ComPtr<ID3DXMesh> clone;
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT,
                               kPositionNormal | D3DFVF_DIFFUSE, nullptr, clone.put()),
            D3D_OK);
  EXPECT_EQ(clone->GetFVF(), kPositionNormal | D3DFVF_DIFFUSE);
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 28u);
  EXPECT_EQ(clone->GetOptions() & D3DXMESH_32BIT, D3DXMESH_32BIT);
  const auto after = ReadPositionNormals(clone.get());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(std::memcmp(&before[i], &after[i], sizeof before[i]), 0) << i;
  }
  uint8_t* bytes = nullptr;
  clone->LockVertexBuffer(0, reinterpret_cast<void**>(&bytes));
  // Starts at 1 so that the zero must come from the clone. The colour sits at byte 24, after
  // position and normal, and the source has none to give it.
  uint32_t colour = 1;
  std::memcpy(&colour, bytes + 24, 4);
  EXPECT_EQ(colour, 0u);
  // The clone is a copy: writing it leaves the source alone.
  bytes[0] = 0x7F;
  clone->UnlockVertexBuffer();
  // On a little-endian machine byte 0 is the low byte of the first x. Had the two shared a buffer,
  // 0x7F there would have turned -1 into about -1.000015.
  EXPECT_EQ(ReadPositionNormals(mesh.get())[0].position.x, -1.0f);

  void* wide = nullptr;
  ASSERT_EQ(clone->LockIndexBuffer(D3DLOCK_READONLY, &wide), D3D_OK);
  // The source holds 16-bit indices and the clone was asked for 32-bit ones, so each value must be
  // widened and is read back as four bytes.
  const std::vector<uint16_t> indices = CubeIndices();
  for (size_t i = 0; i < indices.size(); ++i)
    EXPECT_EQ(static_cast<uint32_t*>(wide)[i], indices[i]);
  clone->UnlockIndexBuffer();

  // Through a declaration the same way.
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(mesh->GetDeclaration(declaration), D3D_OK);
  ComPtr<ID3DXMesh> again;
  ASSERT_EQ(mesh->CloneMesh(mesh->GetOptions(), declaration, nullptr, again.put()), D3D_OK);
  EXPECT_EQ(again->GetFVF(), mesh->GetFVF());
}

TEST(Mesh, AttributeTableFollowsTheSortedAttributes) {
  const std::vector<D3DXVECTOR3> corners = CubeCorners();
  // Two sides, four faces, for each attribute, already in ascending order, so the table is there
  // without an optimise call. The gaps in 0, 2, 5 show that it has an entry for each attribute in
  // use, not for each number up to the highest.
  ComPtr<ID3DXMesh> mesh =
      MakeMesh(D3DFVF_XYZ, corners, CubeIndices(), {0, 0, 0, 0, 2, 2, 2, 2, 5, 5, 5, 5});
  uint32_t size = 0;
  // A null table asks for the count alone; the second call then fills an array of that size.
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), D3D_OK);
  ASSERT_EQ(size, 3u);
  std::vector<D3DXATTRIBUTERANGE> table(size);
  ASSERT_EQ(mesh->GetAttributeTable(table.data(), &size), D3D_OK);
  EXPECT_EQ(table[0].AttribId, 0u);
  EXPECT_EQ(table[0].FaceStart, 0u);
  EXPECT_EQ(table[0].FaceCount, 4u);
  EXPECT_EQ(table[0].VertexStart, 0u);
  // The first two sides are z = -1 with corners 0 to 3 and z = 1 with corners 4 to 7, so their
  // span is all eight vertices.
  EXPECT_EQ(table[0].VertexCount, 8u);
  EXPECT_EQ(table[1].AttribId, 2u);
  EXPECT_EQ(table[1].FaceStart, 4u);
  EXPECT_EQ(table[1].VertexStart, 0u);  // sides 0-1-5-4 and 2-6-7-3
  EXPECT_EQ(table[2].AttribId, 5u);
  EXPECT_EQ(table[2].FaceStart, 8u);
  EXPECT_EQ(table[2].FaceCount, 4u);
}

TEST(Mesh, OptimizeSortsFacesByAttribute) {
  // Faces 0, 2 and 11 have attribute 1 and the other nine attribute 0, so the sort has to move
  // faces.
  ComPtr<ID3DXMesh> mesh =
      MakeMesh(D3DFVF_XYZ, CubeCorners(), CubeIndices(), {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  std::vector<uint32_t> remap(12);
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, remap.data(), nullptr),
            D3D_OK);
  // Entry n is the old number of the face now at n. Faces of one attribute keep their order: the
  // nine of attribute 0 come first, then 0, 2 and 11, which is why the second range starts at face
  // 9.
  EXPECT_EQ(remap, (std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8, 9, 10, 0, 2, 11}));
  D3DXATTRIBUTERANGE table[2];
  uint32_t size = 2;
  ASSERT_EQ(mesh->GetAttributeTable(table, &size), D3D_OK);
  ASSERT_EQ(size, 2u);
  EXPECT_EQ(table[1].FaceStart, 9u);
  EXPECT_EQ(table[1].FaceCount, 3u);
  // Face n starts at index 3 * n, so face 9 takes entries 27 to 29. They are still 16 bits wide,
  // as MakeMesh made them.
  void* indices = nullptr;
  mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
  // New face 9 was face 0: 0, 2, 3.
  EXPECT_EQ(static_cast<uint16_t*>(indices)[27], 0);
  EXPECT_EQ(static_cast<uint16_t*>(indices)[28], 2);
  EXPECT_EQ(static_cast<uint16_t*>(indices)[29], 3);
  mesh->UnlockIndexBuffer();
}

TEST(Mesh, NormalsOfACube) {
  // Shared corners: each normal points out along the diagonal.
  ComPtr<ID3DXMesh> shared = MakeMesh(kPositionNormal, CubeCorners(), CubeIndices());
  // Corner 1 lies in one triangle of each of two sides but in two triangles of the x = 1 side, so
  // a plain sum over triangles would lean towards x. Weighted by the angle at the corner the sides
  // count 90, 90 and 45 + 45 degrees, which gives the diagonal.
  ASSERT_EQ(D3DXComputeNormals(shared.get(), nullptr), D3D_OK);
  for (const auto& vertex : ReadPositionNormals(shared.get())) {
    // The corners are at plus or minus 1, so position times 1/sqrt(3) is the unit diagonal with
    // the right signs.
    const float third = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(vertex.normal.x, vertex.position.x * third, 1e-5f);
    EXPECT_NEAR(vertex.normal.y, vertex.position.y * third, 1e-5f);
    EXPECT_NEAR(vertex.normal.z, vertex.position.z * third, 1e-5f);
  }
  // Corners of their own per side: each normal is its side's.
  std::vector<D3DXVECTOR3> corners;
  std::vector<uint16_t> indices;
  const std::vector<uint16_t> cube = CubeIndices();
  for (size_t side = 0; side < 6; ++side) {
    const uint16_t base = uint16_t(corners.size());
    // A side is stored as a-b-c, a-c-d, so entries 0, 1, 2 and 5 are its four distinct corners.
    for (uint16_t corner :
         {cube[side * 6], cube[side * 6 + 1], cube[side * 6 + 2], cube[side * 6 + 5]})
      corners.push_back(CubeCorners()[corner]);
    indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                   uint16_t(base + 2), uint16_t(base + 3)});
  }
  ComPtr<ID3DXMesh> split = MakeMesh(kPositionNormal, corners, indices);
  ASSERT_EQ(D3DXComputeNormals(split.get(), nullptr), D3D_OK);
  const auto vertices = ReadPositionNormals(split.get());
  // In the order of the sides in CubeIndices. Each side added four vertices, so i / 4 is the side:
  // vertex 9 belongs to side 2, which faces down y.
  const D3DXVECTOR3 expected[6] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                   {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
  for (size_t i = 0; i < vertices.size(); ++i) {
    EXPECT_NEAR(vertices[i].normal.x, expected[i / 4].x, 1e-6f) << i;
    EXPECT_NEAR(vertices[i].normal.y, expected[i / 4].y, 1e-6f) << i;
    EXPECT_NEAR(vertices[i].normal.z, expected[i / 4].z, 1e-6f) << i;
  }
}

TEST(Mesh, TangentsFollowTheTextureU) {
  D3DVERTEXELEMENT9 declaration[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                     {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                     {0, 32, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
                                     D3DDECL_END()};
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMesh(2, 4, 0, declaration, nullptr, mesh.put()), D3D_OK);
  // No FVF code describes a tangent, so a mesh with this declaration reports 0.
  EXPECT_EQ(mesh->GetFVF(), 0u);
  // Eleven floats, 44 bytes without padding, matching the declaration's offsets and stride, so the
  // whole array can be copied in and out at once. In the values u equals x and v equals 1 - y, so
  // u grows along +x and each tangent should be (1, 0, 0).
  struct Vertex {
    float p[3], n[3], uv[2], t[3];
  } quad[4] = {{{0, 0, 0}, {0, 0, -1}, {0, 1}, {}},
               {{0, 1, 0}, {0, 0, -1}, {0, 0}, {}},
               {{1, 1, 0}, {0, 0, -1}, {1, 0}, {}},
               {{1, 0, 0}, {0, 0, -1}, {1, 1}, {}}};
  void* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, quad, sizeof quad);
  mesh->UnlockVertexBuffer();
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, indices, sizeof indices);
  mesh->UnlockIndexBuffer();
  // D3DX_DEFAULT as the binormal index asks for no binormal, and the declaration has no element
  // for one.
  ASSERT_EQ(D3DXComputeTangent(mesh.get(), 0, 0, D3DX_DEFAULT, 0, nullptr), D3D_OK);
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  std::memcpy(quad, data, sizeof quad);
  mesh->UnlockVertexBuffer();
  for (const Vertex& v : quad) {
    EXPECT_NEAR(v.t[0], 1.0f, 1e-6f);
    EXPECT_NEAR(v.t[1], 0.0f, 1e-6f);
    EXPECT_NEAR(v.t[2], 0.0f, 1e-6f);
  }
  // The declaration has a tangent with usage index 0 only, so there is nowhere to write tangent 1.
  EXPECT_EQ(D3DXComputeTangent(mesh.get(), 0, 1, D3DX_DEFAULT, 0, nullptr), D3DERR_INVALIDCALL);
}

TEST(Mesh, BoundsOfItsVerticesAtTheMeshStride) {
  std::vector<D3DXVECTOR3> corners = CubeCorners();
  // Pulls one corner from (1, 1, 1) out to x = 3, so that the box's middle and the mean of the
  // vertices differ.
  corners[7] = D3DXVECTOR3(3, 1, 1);
  ComPtr<ID3DXMesh> mesh = MakeMesh(kPositionNormal | D3DFVF_TEX1, corners, CubeIndices());
  void* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  const auto* first = static_cast<const D3DXVECTOR3*>(data);
  D3DXVECTOR3 low, high, centre;
  float radius = 0;
  // The stride here is 32 bytes. Stepping by the 12 bytes of a position would take the zeroed
  // normals and texture coordinates for points.
  ASSERT_EQ(D3DXComputeBoundingBox(first, 8, mesh->GetNumBytesPerVertex(), &low, &high), D3D_OK);
  ASSERT_EQ(D3DXComputeBoundingSphere(first, 8, mesh->GetNumBytesPerVertex(), &centre, &radius),
            D3D_OK);
  mesh->UnlockVertexBuffer();
  EXPECT_EQ(low, D3DXVECTOR3(-1, -1, -1));
  EXPECT_EQ(high, D3DXVECTOR3(3, 1, 1));
  // The centre is the mean of the vertices, not the middle of the box, which would be x = 1: four
  // at -1, three at 1 and one at 3 sum to 2, and 2 / 8 = 0.25.
  EXPECT_EQ(centre, D3DXVECTOR3(0.25f, 0, 0));
  // The farthest vertex is the moved corner, 3 - 0.25 = 2.75 away in x and 1 in both y and z.
  EXPECT_FLOAT_EQ(radius, std::sqrt(2.75f * 2.75f + 2.0f));
}

TEST(Mesh, IntersectSubsetFindsTheNearestFaceOfThatSubsetOnly) {
  // Front and back sides are subset 1, the rest subset 0.
  ComPtr<ID3DXMesh> cube =
      MakeMesh(D3DFVF_XYZ, CubeCorners(), CubeIndices(), {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  // x and y differ, so the ray misses the diagonals that split the sides and meets one triangle of
  // each. The direction has unit length, so the distance is in mesh units: from z = -10 to the
  // front at z = -1 is 9.
  const D3DXVECTOR3 from(0.25f, 0.5f, -10.0f), along(0, 0, 1);
  bool hit = false;
  uint32_t face = 99, hits = 0;
  float u = 0, v = 0, distance = 0;
  ComPtr<ID3DXBuffer> all;
  ASSERT_EQ(D3DXIntersectSubset(cube.get(), 1, &from, &along, &hit, &face, &u, &v, &distance,
                                all.put(), &hits),
            D3D_OK);
  EXPECT_TRUE(hit);
  // Faces 0 and 1 make up the front side.
  EXPECT_LT(face, 2u);
  EXPECT_FLOAT_EQ(distance, 9.0f);
  // The back side at z = 1 counts as well, though the ray meets it from inside: faces are not
  // culled by winding.
  EXPECT_EQ(hits, 2u);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->GetBufferSize(), 2 * sizeof(D3DXINTERSECTINFO));

  // Subset 0 lies beside the ray, and a ray pointing away meets nothing.
  ASSERT_EQ(D3DXIntersectSubset(cube.get(), 0, &from, &along, &hit, &face, &u, &v, &distance,
                                nullptr, nullptr),
            D3D_OK);
  // The call before left this true, so a miss has to write false.
  EXPECT_FALSE(hit);
  const D3DXVECTOR3 away(0, 0, -1);
  ASSERT_EQ(D3DXIntersectSubset(cube.get(), 1, &from, &away, &hit, &face, &u, &v, &distance,
                                nullptr, nullptr),
            D3D_OK);
  EXPECT_FALSE(hit);
}

TEST(Mesh, AdjacencyJoinsFacesAcrossSharedEdgesEvenWithSplitVertices) {
  // Two triangles over the square 0-1-2-3; the second repeats corners 0 and 2 as 4 and 5.
  const std::vector<D3DXVECTOR3> positions = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                              {1, 0, 0}, {0, 0, 0}, {1, 1, 0}};
  ComPtr<ID3DXMesh> mesh = MakeMesh(D3DFVF_XYZ, positions, {0, 1, 2, 4, 5, 3});
  // One entry per edge, three per face. Edge 2 of face 0 runs 2-0 and edge 0 of face 1 runs 4-5,
  // the same two positions, so entry 2 holds face 1 and entry 3 holds face 0. The other edges have
  // no neighbour and hold 0xFFFFFFFF.
  uint32_t adjacency[6];
  ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency), D3D_OK);
  EXPECT_EQ((std::vector<uint32_t>(adjacency, adjacency + 6)),
            (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
  // Only exact matching is offered: this nonzero tolerance is turned down rather than treated as
  // zero.
  EXPECT_EQ(mesh->GenerateAdjacency(0.5f, adjacency), E_NOTIMPL);
}

TEST(Mesh, IndicesPastTheVerticesAreRefusedNotRead) {
  // MakeMesh copies the indices as given, so index 7 into three vertices gets in and has to be
  // caught by whatever reads it.
  ComPtr<ID3DXMesh> mesh = MakeMesh(kPositionNormal, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 7});
  uint32_t adjacency[3];
  EXPECT_EQ(mesh->GenerateAdjacency(0.0f, adjacency), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeNormals(mesh.get(), nullptr), D3DERR_INVALIDCALL);
  const D3DXVECTOR3 from(0, 0, -1), along(0, 0, 1);
  // Starts true to show that a refused call still clears it.
  bool hit = true;
  EXPECT_EQ(D3DXIntersectSubset(mesh.get(), 0, &from, &along, &hit, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_FALSE(hit);
  // Two faces from face 0, in a mesh that has one.
  D3DXATTRIBUTERANGE past{0, 0, 2, 0, 3};
  EXPECT_EQ(mesh->SetAttributeTable(&past, 1), D3DERR_INVALIDCALL);

  ComPtr<ID3DXMesh> tooMany;
  // 0x10001 is 65537 vertices, one more than 16-bit indices can tell apart. The same count is
  // accepted with 32-bit indices, and that mesh then cannot be cloned back to 16-bit ones.
  EXPECT_EQ(D3DXCreateMeshFVF(1, 0x10001, 0, D3DFVF_XYZ, nullptr, tooMany.put()),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 0x10001, D3DXMESH_32BIT, D3DFVF_XYZ, nullptr, tooMany.put()),
            D3D_OK);
  ComPtr<ID3DXMesh> narrow;
  EXPECT_EQ(tooMany->CloneMeshFVF(0, D3DFVF_XYZ, nullptr, narrow.put()), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(kMaxMeshFaces + 1, 3, 0, D3DFVF_XYZ, nullptr, tooMany.put()),
            E_OUTOFMEMORY);
  // A layout far wider than any vertex needs is not multiplied into a huge allocation.
  const D3DVERTEXELEMENT9 wide[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                    {0, 0xFFF0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                    D3DDECL_END()};
  // The last element ends at 0xFFF0 + 16 = 65536 bytes, which would be the size of every one of
  // the vertices.
  EXPECT_EQ(D3DXCreateMesh(1, kMaxMeshVertices, D3DXMESH_32BIT, wide, nullptr, tooMany.put()),
            E_OUTOFMEMORY);
  // MakeMesh has already released its lock, and an unlock without a lock is an error.
  EXPECT_EQ(mesh->UnlockVertexBuffer(), D3DERR_INVALIDCALL);
}

}  // namespace
