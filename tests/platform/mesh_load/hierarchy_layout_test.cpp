// How the loader lays out what a file says: polygons as fans, vertices split where a position
// meets two normals, vertex colours, the mesh options, and where top-level meshes and frames go.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/mesh_load/mesh_load_fixture.h"
#include "tests/platform/mesh_load/mesh_load_objects.h"

namespace {

using namespace mesh_load_test;
using xfile_writer::XEncoding;
using xfile_writer::XObject;
using xfile_writer::XTree;

// A pentagon and a triangle; the pentagon's corner 0 has normal 0 there, normal 1 in the
// triangle; one bone moves position 0; the pentagon has material 1, the triangle material 0.
XObject FanMesh() {
  XObject mesh{"Mesh", "fan", {}, {}, {}};
  mesh.Dword(6);
  for (float x : {0.f, 1.f, 2.f, 3.f, 4.f, 5.f}) mesh.Float(x).Float(0).Float(0);
  // Six positions on the x axis, then two faces: five corners 0 1 2 3 4, and three corners 0 4 5.
  // The faces share positions 0 and 4.
  mesh.Dword(2).Dword(5).Dword(0).Dword(1).Dword(2).Dword(3).Dword(4).Dword(3).Dword(0).Dword(4).Dword(5);
  XObject normals{"MeshNormals", "", {}, {}, {}};
  normals.Dword(2).Float(0).Float(0).Float(1).Float(0).Float(1).Float(0);
  // Normal indices run parallel to the face corners. The triangle's 1 0 0 gives position 0 a
  // second normal, while position 4 has normal 0 in both faces and so needs no copy.
  normals.Dword(2).Dword(5).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(3).Dword(1).Dword(0).Dword(0);
  mesh.children.push_back(normals);
  XObject colors{"MeshVertexColors", "", {}, {}, {}};
  // One colour entry: position 2 is opaque red, in the order red, green, blue, alpha.
  colors.Dword(1).Dword(2).Float(1).Float(0).Float(0).Float(1);
  mesh.children.push_back(colors);
  XObject list{"MeshMaterialList", "", {}, {}, {}};
  list.Dword(2).Dword(2).Dword(1).Dword(0);
  list.children.push_back(MaterialObject(0.5f));
  list.children.push_back(MaterialObject(1.0f));
  mesh.children.push_back(list);
  XObject skin{"SkinWeights", "", {}, {}, {}};
  skin.String("fan").Dword(1).Dword(0).Float(0.5f);
  for (float v : Translation(0, 0, 0)) skin.Float(v);
  mesh.children.push_back(skin);
  return mesh;
}

// Follows one mesh through triangulation, splitting, colours, materials and skin. Vertex numbers
// matter throughout, since the copy made by the split is appended as vertex 6 after the six
// positions.
TEST(HierarchyLayout, PolygonsAreFansAndPositionsSplitByNormal) {
  XObject frame = FrameObject("fan", Translation(0, 0, 0));
  frame.children.push_back(FanMesh());
  LoadedHierarchy loaded;
  ASSERT_EQ(loaded.Load(xfile_writer::EncodeXFile(XTree{{}, {frame}}, XEncoding::Text), D3DXMESH_32BIT), D3D_OK);
  RecordedContainer& fan = loaded.allocator.Recorded(loaded.root->pMeshContainer);
  ID3DXMesh* mesh = fan.mesh.get();
  EXPECT_NE(mesh->GetOptions() & D3DXMESH_32BIT, 0u);
  EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  ASSERT_EQ(mesh->GetNumVertices(), 7u);  // position 0 again, with the triangle's normal
  // The pentagon fans out from its corner 0 into 0 1 2, 0 2 3 and 0 3 4. The triangle 0 4 5
  // becomes 6 4 5, as its first corner uses the copy.
  EXPECT_EQ(MeshIndices(mesh), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 6, 4, 5}));
  // A vertex is three position floats, three normal floats and the colour, so element 4 is the
  // normal's y and element 5 its z. The copy has (0, 1, 0), the original keeps (0, 0, 1).
  EXPECT_EQ(VertexFloats(mesh, 6)[4], 1.0f);
  EXPECT_EQ(VertexFloats(mesh, 0)[5], 1.0f);
  // Colours: white where the file gives none.
  uint32_t colour;
  const std::vector<float> coloured = VertexFloats(mesh, 2), plain = VertexFloats(mesh, 1);
  // The colour is a packed 32-bit value lying in a float slot. Copying the bytes keeps its bits,
  // where a conversion from float would change them.
  std::memcpy(&colour, &coloured[6], 4);
  EXPECT_EQ(colour, 0xFFFF0000u);
  std::memcpy(&colour, &plain[6], 4);
  EXPECT_EQ(colour, 0xFFFFFFFFu);

  uint32_t* attributes = nullptr;
  mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  // Attributes count triangles, not file faces: the pentagon's material 1 is repeated for its
  // three triangles, then comes material 0.
  EXPECT_EQ(std::vector<uint32_t>(attributes, attributes + 4), (std::vector<uint32_t>{1, 1, 1, 0}));
  mesh->UnlockAttributeBuffer();

  // The copy of position 0 moves with it.
  ASSERT_TRUE(fan.skin);
  // Room for two influences, which is why the count is asserted before GetBoneInfluence fills the
  // arrays.
  uint32_t vertices[2];
  float weights[2];
  ASSERT_EQ(fan.skin->GetNumBoneInfluences(0), 2u);
  fan.skin->GetBoneInfluence(0, vertices, weights);
  EXPECT_EQ(vertices[0], 0u);
  EXPECT_EQ(vertices[1], 6u);
  EXPECT_EQ(weights[1], 0.5f);
}

TEST(HierarchyLayout, TopLevelFramesAreSiblingsAndLooseMeshesShareAnUnnamedFrame) {
  const std::vector<Position> corners = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  XObject named = FrameObject("named", Translation(1, 2, 3));
  named.children.push_back(XObject{"Frame", "", {}, {}, {}});
  // An object that is neither frame nor mesh. Inside a frame it goes to the user-data hook, which
  // the recorded call at the end of the test checks.
  XObject oddChild{"Coords2d", "", {}, {}, {}};
  named.children.push_back(oddChild.Float(0.5f).Float(0.25f));
  const XTree tree{{},
                   {named, TriangleMesh("loose1", corners, {{0, 1, 2}}, {}, 0), FrameObject("last", Translation(0, 0, 0)),
                    TriangleMesh("loose2", corners, {{0, 2, 1}}, {}, 0)}};
  LoadedHierarchy loaded;
  ASSERT_EQ(loaded.Load(xfile_writer::EncodeXFile(tree, XEncoding::Binary)), D3D_OK);
  std::vector<std::string> siblings;
  for (D3DXFRAME* frame = loaded.root; frame; frame = frame->pFrameSibling) siblings.emplace_back(frame->Name);
  // The unnamed frame stands where the first loose mesh stood, between "named" and "last". The
  // second loose mesh adds no frame of its own but is chained behind the first container.
  EXPECT_EQ(siblings, (std::vector<std::string>{"named", "", "last"}));
  ASSERT_NE(loaded.root->pFrameFirstChild, nullptr);
  EXPECT_STREQ(loaded.root->pFrameFirstChild->Name, "");
  // Row 4 of the matrix holds the translation (1, 2, 3), so _43 is z.
  EXPECT_EQ(loaded.root->TransformationMatrix._43, 3.0f);

  const D3DXFRAME* loose = loaded.root->pFrameSibling;
  ASSERT_NE(loose->pMeshContainer, nullptr);
  EXPECT_STREQ(loose->pMeshContainer->Name, "loose1");
  ASSERT_NE(loose->pMeshContainer->pNextMeshContainer, nullptr);
  EXPECT_STREQ(loose->pMeshContainer->pNextMeshContainer->Name, "loose2");
  EXPECT_EQ(loaded.userData.calls, (std::vector<std::string>{"frame named F6F23F44-7686-11CF-8F52-0040333594A3"}));
  EXPECT_FALSE(loaded.controller);
}

TEST(HierarchyLayout, MatrixKeysBecomeScaleRotationAndTranslationKeys) {
  XObject key{"AnimationKey", "", {}, {}, {}};
  // Key type 4 is a matrix: one key at tick 20 with sixteen values.
  key.Dword(4).Dword(1).Dword(20).Dword(16);
  // The rows (0, 2, 0), (-2, 0, 0) and (0, 0, 2) each have length 2, which is the scale. Divided
  // by it they leave a quarter turn about z, whose quaternion has z and w equal to the sine and
  // cosine of 45 degrees, 0.7071. The last row is the translation.
  for (float v : {0.f, 2.f, 0.f, 0.f, -2.f, 0.f, 0.f, 0.f, 0.f, 0.f, 2.f, 0.f, 1.f, 2.f, 3.f, 1.f}) key.Float(v);
  XObject animation{"Animation", "", {}, {"turned"}, {}};
  animation.children.push_back(key);
  XObject set{"AnimationSet", "TURN", {}, {}, {}};
  set.children.push_back(animation);
  const XTree tree{{}, {FrameObject("turned", Translation(0, 0, 0)), set}};
  LoadedHierarchy loaded;
  ASSERT_EQ(loaded.Load(xfile_writer::EncodeXFile(tree, XEncoding::Binary)), D3D_OK);
  ASSERT_TRUE(loaded.controller);
  ComPtr<ID3DXAnimationSet> turn;
  ASSERT_EQ(loaded.controller->GetAnimationSet(0, turn.put()), D3D_OK);
  // The file holds no AnimTicksPerSecond object, so the set reports the default of 4800.
  EXPECT_EQ(turn->GetSourceTicksPerSecond(), 4800.0);
  ID3DXKeyframedAnimationSet* keyed = turn->AsKeyframed();
  ASSERT_NE(keyed, nullptr);
  ASSERT_EQ(keyed->GetNumScaleKeys(0), 1u);
  ASSERT_EQ(keyed->GetNumRotationKeys(0), 1u);
  ASSERT_EQ(keyed->GetNumTranslationKeys(0), 1u);
  // Single structures serve as the output buffers, which is valid because each key count was
  // asserted to be 1.
  D3DXKEY_VECTOR3 scale, translation;
  D3DXKEY_QUATERNION rotation;
  keyed->GetScaleKeys(0, &scale);
  keyed->GetRotationKeys(0, &rotation);
  keyed->GetTranslationKeys(0, &translation);
  // Key times stay in ticks; 20 is not divided by the tick rate.
  EXPECT_EQ(scale.Time, 20.0f);
  EXPECT_NEAR(scale.Value.x, 2.0f, 1e-6f);
  EXPECT_NEAR(scale.Value.z, 2.0f, 1e-6f);
  EXPECT_NEAR(rotation.Value.z, 0.70710678f, 1e-6f);
  EXPECT_NEAR(rotation.Value.w, 0.70710678f, 1e-6f);
  EXPECT_EQ(translation.Value, D3DXVECTOR3(1, 2, 3));
}

// The file is well formed but has nothing to build a hierarchy from, so the result is E_FAIL and
// not the bad-file code.
TEST(HierarchyLayout, FileWithoutFramesOrMeshesFails) {
  LoadedHierarchy loaded;
  const XTree tree{{}, {XObject{"AnimTicksPerSecond", "", {}, {}, {}}.Dword(30)}};
  EXPECT_EQ(loaded.Load(xfile_writer::EncodeXFile(tree, XEncoding::Text)), E_FAIL);
  EXPECT_EQ(loaded.root, nullptr);
}

}  // namespace
