// All meshes of a file joined into one in the space of their frames.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/effect/d3dx_effect.h"
#include "tests/platform/mesh_load/mesh_load_fixture.h"
#include "tests/platform/mesh_load/mesh_load_objects.h"
#include "tests/platform/xfile/xfile_test_reading.h"

namespace {

using namespace mesh_load_test;
using xfile_writer::XEncoding;
using xfile_writer::XObject;
using xfile_writer::XTree;

struct Joined {
  ComPtr<ID3DXMesh> mesh;
  ComPtr<ID3DXBuffer> adjacency, materials, effects;
  uint32_t materialCount = 0;
  HRESULT Load(const XTree& tree) {
    const std::vector<uint8_t> file = xfile_writer::EncodeXFile(tree, XEncoding::Binary);
    return D3DXLoadMeshFromXInMemory(file.data(), static_cast<uint32_t>(file.size()), D3DXMESH_SYSTEMMEM, nullptr,
                                     adjacency.put(), materials.put(), effects.put(), &materialCount, mesh.put());
  }
  std::vector<float> Vertex(uint32_t index) { return VertexFloats(mesh.get(), index); }
};

// "left" moved by (-5, 0, 0) holds one triangle of one material; "right" moved by (0, 0, 3)
// holds "inner", turned a quarter about Z and moved by (0, 2, 0), with two triangles of two
// textured materials, their normals along X.
XTree TwoPlacedMeshes() {
  XObject left = FrameObject("left", Translation(-5, 0, 0));
  left.children.push_back(TriangleMesh("one", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}}, {0}, 1));
  XObject inner = FrameObject("inner", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1});
  XObject two = TriangleMesh("two", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}}, {{0, 1, 2}, {1, 3, 2}}, {1, 0}, 0,
                             {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  XObject list{"MeshMaterialList", "", {}, {}, {}};
  list.Dword(2).Dword(2).Dword(1).Dword(0);
  list.children.push_back(MaterialObject(0.5f, "stone.png"));
  list.children.push_back(MaterialObject(0.75f, "moss.png"));
  two.children.push_back(list);
  inner.children.push_back(two);
  XObject right = FrameObject("right", Translation(0, 0, 3));
  right.children.push_back(inner);
  return XTree{{}, {left, right}};
}

TEST(JoinedMeshLoad, MeshesArePlacedByTheirFramesAndShareOneMaterialList) {
  Joined joined;
  ASSERT_EQ(joined.Load(TwoPlacedMeshes()), D3D_OK);
  ASSERT_TRUE(joined.mesh);
  EXPECT_EQ(joined.mesh->GetNumVertices(), 7u);
  EXPECT_EQ(joined.mesh->GetNumFaces(), 3u);
  EXPECT_EQ(joined.mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL);
  EXPECT_EQ(joined.mesh->GetOptions() & D3DXMESH_32BIT, 0u);
  // The first mesh had no normals: zero normals, moved positions.
  EXPECT_EQ(joined.Vertex(1), (std::vector<float>{-5, 1, 0, 0, 0, 0}));
  // (0, 1, 1) turned to (-1, 0, 1), then moved by (0, 2, 3); its normal X turned to Y.
  EXPECT_EQ(joined.Vertex(6), (std::vector<float>{-1, 2, 4, 0, 1, 0}));

  EXPECT_EQ(MeshIndices(joined.mesh.get()), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 4, 6, 5}));
  uint32_t* attributes = nullptr;
  joined.mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  EXPECT_EQ(std::vector<uint32_t>(attributes, attributes + 3), (std::vector<uint32_t>{0, 2, 1}));
  joined.mesh->UnlockAttributeBuffer();

  ASSERT_EQ(joined.materialCount, 3u);
  ASSERT_TRUE(joined.materials);
  const auto* materials = static_cast<const D3DXMATERIAL*>(joined.materials->GetBufferPointer());
  const char* bufferStart = static_cast<const char*>(joined.materials->GetBufferPointer());
  const char* bufferEnd = bufferStart + joined.materials->GetBufferSize();
  EXPECT_EQ(materials[0].MatD3D.Diffuse.r, 0.25f);
  EXPECT_EQ(materials[0].pTextureFilename, nullptr);
  EXPECT_EQ(materials[1].MatD3D.Diffuse.r, 0.5f);
  EXPECT_STREQ(materials[1].pTextureFilename, "stone.png");
  EXPECT_STREQ(materials[2].pTextureFilename, "moss.png");
  for (int i = 1; i < 3; ++i) {
    EXPECT_GE(materials[i].pTextureFilename, bufferStart);
    EXPECT_LT(materials[i].pTextureFilename, bufferEnd);
  }

  ASSERT_TRUE(joined.adjacency);
  ASSERT_EQ(joined.adjacency->GetBufferSize(), 3u * 3 * sizeof(uint32_t));
  const auto* adjacency = static_cast<const uint32_t*>(joined.adjacency->GetBufferPointer());
  EXPECT_EQ(adjacency[0 * 3 + 1], 0xFFFFFFFFu);
  EXPECT_EQ(adjacency[1 * 3 + 1], 2u);  // the inner triangles share the edge (0,1,1)-(0,0,1)
  EXPECT_FALSE(joined.effects);
}

TEST(JoinedMeshLoad, MeshOutsideAnyFrameKeepsItsPositions) {
  XTree tree{{}, {TriangleMesh("loose", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}}, {}, 0)}};
  Joined joined;
  ASSERT_EQ(joined.Load(tree), D3D_OK);
  EXPECT_EQ(joined.Vertex(2), (std::vector<float>{7, 8, 9}));
  // A mesh without materials still has one, so its attribute id names a material.
  EXPECT_EQ(joined.materialCount, 1u);
}

TEST(JoinedMeshLoad, FileWithoutMeshesFails) {
  Joined joined;
  EXPECT_EQ(joined.Load(XTree{{}, {FrameObject("empty", Translation(0, 0, 0))}}), E_FAIL);
  EXPECT_FALSE(joined.mesh);
  EXPECT_FALSE(joined.materials);
}

}  // namespace

namespace {

// Two described triangles that meet along an edge: corners at the same place are one vertex, so
// the faces are neighbours and keep the corners and winding the description gives.
TEST(JoinedMeshLoad, DescribedTrianglesShareTheirCommonCorners) {
  const std::vector<uint8_t> file = WriteFigure(
      "frame root - 0 0 0\n"
      "mesh ramp root\n"
      "material stone 0.5 0.5 0.5 1\n"
      "triangle 0 0 0 0 0 1 1 0.5 0 0\n"
      "triangle 0 0 1 1 0.5 1 1 0.5 0 0\n",
      XEncoding::Text);
  Joined joined;
  ComPtr<ID3DXMesh>& mesh = joined.mesh;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(file.data(), static_cast<uint32_t>(file.size()), D3DXMESH_SYSTEMMEM, nullptr,
                                      joined.adjacency.put(), nullptr, nullptr, nullptr, mesh.put()),
            D3D_OK);
  ASSERT_EQ(mesh->GetNumVertices(), 4u);
  ASSERT_EQ(mesh->GetNumFaces(), 2u);
  EXPECT_EQ(MeshIndices(mesh.get()), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(joined.Vertex(3).at(0), 1.0f);
  EXPECT_EQ(joined.Vertex(3).at(1), 0.5f);
  EXPECT_EQ(joined.Vertex(3).at(2), 1.0f);
  const auto* adjacency = static_cast<const uint32_t*>(joined.adjacency->GetBufferPointer());
  EXPECT_EQ(adjacency[1], 1u);  // (0 0 1)-(1 0.5 0) borders the second face
  EXPECT_EQ(adjacency[5], 0u);
}

TEST(JoinedMeshLoad, ATriangleWithAnUndeclaredMaterialIsRefused) {
  xfile_writer::FigureDescription figure;
  std::string error;
  EXPECT_FALSE(xfile_writer::ReadFigureDescription(
      xfile_test::SplitDescription("frame root - 0 0 0\nmesh m root\nmaterial a 1 1 1 1\n"
                                   "triangle 0 0 0 0 0 1 1 0 0 1\n"),
      figure, error));
  EXPECT_EQ(error, "4: the part's material is not declared yet");
}

}  // namespace
