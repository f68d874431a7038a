// The hierarchy loader: frames, containers, skins and animation sets from files written in each
// encoding, the user-data hooks, and loads that a hook or the allocator stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/platform/mesh_load/mesh_load_fixture.h"
#include "tools/xfile_writer/figure_shapes.h"

namespace {

using namespace mesh_load_test;
using xfile_writer::XEncoding;

// One skinned mesh below the thigh, with two textured materials and one without a texture. KICK
// keys thigh and shin, REST keys the pelvis, so the two sets together move three frames.
const char kLegDescription[] = R"(
ticks 60
transform 1 1 1 0 45 0 0 2 0
frame pelvis - 0 0 0
frame thigh pelvis 0.5 1 0 0 0 30
frame shin thigh 0 -1 0
mesh leg thigh
material hide 0.75 0.5 0.25 1 leg.png
material nail 0.25 0.25 0.25 0.5 "leg#nail.png"
material plain 1 1 1 1
materialname hide
materialname nail
materialname plain
box 0 -0.5 0 0.3 1 0.3 0 thigh
cylinder 0 -1.5 0 0.12 1 6 1 thigh shin
box 0 -2.1 0.1 0.2 0.1 0.4 2 shin
set KICK
key thigh rotation 0 1 0 0 0
key thigh rotation 30 0.7071 0.7071 0 0
key shin scale 10 1 1.5 1
key shin position 0 0 -1 0
key shin position 60 0 -1.25 0.5
set REST
key pelvis position 0 0 0 0
keytable KICK 1
sound KICK 15 2
)";

// The geometry that the description calls for, and its bone names in the order in which the
// vertices first mention them. A name's index in the list is the bone number expected in the skin.
struct ExpectedLeg {
  xfile_writer::FigureGeometry geometry;
  std::vector<std::string> bones;
};

// Builds the expectation from the same text as the file, but without the loader. The parts are
// appended to one geometry, so vertex and triangle numbers run on from part to part as they should
// in the loaded mesh.
ExpectedLeg DescribedLeg() {
  ExpectedLeg leg;
  const xfile_writer::FigureDescription figure = ReadFigure(kLegDescription);
  for (const auto& part : figure.meshes.at(0).parts)
    xfile_writer::AppendFigurePart(part, leg.geometry);
  for (const auto& weights : leg.geometry.weights)
    for (const auto& entry : weights)
      if (std::find(leg.bones.begin(), leg.bones.end(), entry.first) == leg.bones.end()) leg.bones.push_back(entry.first);
  return leg;
}

// Compares values exactly and in order, so a loader that reorders, merges or splits vertices fails
// here. The counts are asserted first because the loops read the locked buffers up to the expected
// sizes. A failed ASSERT leaves just this helper; the calling test goes on.
void ExpectLegVertices(ID3DXMesh* mesh, const xfile_writer::FigureGeometry& geometry) {
  ASSERT_EQ(mesh->GetNumVertices(), geometry.positions.size());
  ASSERT_EQ(mesh->GetNumFaces(), geometry.triangles.size());
  EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  const float* vertices = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(const_cast<float**>(&vertices)));
  for (size_t v = 0; v < geometry.positions.size(); ++v) {
    // Eight floats per vertex: position, normal and one texture coordinate pair, matching the FVF
    // checked above. Vertex 2 therefore starts at float 16.
    const float* vertex = vertices + v * 8;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(vertex[i], geometry.positions[v][i]) << v;
      EXPECT_EQ(vertex[3 + i], geometry.normals[v][i]) << v;
    }
    EXPECT_EQ(vertex[6], geometry.uvs[v][0]) << v;
    EXPECT_EQ(vertex[7], geometry.uvs[v][1]) << v;
  }
  mesh->UnlockVertexBuffer();
  // Reading 16-bit indices is right only for a mesh made without D3DXMESH_32BIT.
  const uint16_t* indices = nullptr;
  mesh->LockIndexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(const_cast<uint16_t**>(&indices)));
  uint32_t* attributes = nullptr;
  mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  for (size_t f = 0; f < geometry.triangles.size(); ++f) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(indices[f * 3 + c], geometry.triangles[f][c]) << f;
    EXPECT_EQ(attributes[f], geometry.triangleMaterials[f]) << f;
  }
  mesh->UnlockAttributeBuffer();
  mesh->UnlockIndexBuffer();
}

// Checks each bone's name, vertices and weights against the description. Bones are matched by
// index, so their order counts as well as their content.
void ExpectLegSkin(ID3DXSkinInfo* skin, const ExpectedLeg& leg) {
  ASSERT_EQ(skin->GetNumBones(), leg.bones.size());
  EXPECT_EQ(skin->GetNumVertices(), leg.geometry.positions.size());
  for (uint32_t bone = 0; bone < skin->GetNumBones(); ++bone) {
    ASSERT_STREQ(skin->GetBoneName(bone), leg.bones[bone].c_str());
    std::vector<uint32_t> expectedVertices;
    std::vector<float> expectedWeights;
    // Walking the vertices upwards gives the influences in ascending vertex order, and the
    // comparison below expects the same order from the skin.
    for (uint32_t v = 0; v < leg.geometry.weights.size(); ++v)
      for (const auto& [name, weight] : leg.geometry.weights[v])
        if (name == leg.bones[bone]) {
          expectedVertices.push_back(v);
          expectedWeights.push_back(weight);
        }
    // Both arrays take their size from the influence count, since GetBoneInfluence writes that
    // many entries into each.
    std::vector<uint32_t> vertices(skin->GetNumBoneInfluences(bone));
    std::vector<float> weights(vertices.size());
    skin->GetBoneInfluence(bone, vertices.data(), weights.data());
    EXPECT_EQ(vertices, expectedVertices) << leg.bones[bone];
    EXPECT_EQ(weights, expectedWeights) << leg.bones[bone];
  }
  // The thigh's offset takes mesh space into the thigh: its origin sits at (0.5, 1, 0).
  D3DXVECTOR3 origin(0.5f, 1.0f, 0.0f), inBone;
  // Bone 0 is the thigh because the first box is bound to it. Sending its origin through the
  // offset must give the zero vector; this tests where the bone sits, not how it is turned.
  D3DXVec3TransformCoord(&inBone, &origin, skin->GetBoneOffsetMatrix(0));
  EXPECT_NEAR(D3DXVec3Length(&inBone), 0.0f, 1e-5f);
}

// Reads the keys back through the keyframed interface, without playing them. Animations are found
// by frame name, so their order in the set is left open.
void ExpectKickKeys(ID3DXAnimationController* controller) {
  ComPtr<ID3DXAnimationSet> set;
  ASSERT_EQ(controller->GetAnimationSetByName("KICK", set.put()), D3D_OK);
  // The rate comes from the "ticks 60" line of the description.
  EXPECT_EQ(set->GetSourceTicksPerSecond(), 60.0);
  ID3DXKeyframedAnimationSet* keyed = set->AsKeyframed();
  ASSERT_NE(keyed, nullptr);
  uint32_t thigh = 0, shin = 0;
  ASSERT_EQ(keyed->GetAnimationIndexByName("thigh", &thigh), D3D_OK);
  ASSERT_EQ(keyed->GetAnimationIndexByName("shin", &shin), D3D_OK);
  // Two elements, the key count asserted before the keys are copied in.
  D3DXKEY_QUATERNION rotation[2];
  ASSERT_EQ(keyed->GetNumRotationKeys(thigh), 2u);
  keyed->GetRotationKeys(thigh, rotation);
  // Stored w, x, y, z; kept as they are.
  EXPECT_EQ(rotation[1].Time, 30.0f);
  // The constructor takes x, y, z, w, so the file's 0.7071 0.7071 0 0 has its leading w moved to
  // the end. The value is neither conjugated nor normalised: its squared length stays near
  // 0.99998.
  EXPECT_EQ(rotation[1].Value, D3DXQUATERNION(0.7071f, 0, 0, 0.7071f));
  D3DXKEY_VECTOR3 scale, translation[2];
  ASSERT_EQ(keyed->GetNumScaleKeys(shin), 1u);
  keyed->GetScaleKeys(shin, &scale);
  EXPECT_EQ(scale.Time, 10.0f);
  EXPECT_EQ(scale.Value, D3DXVECTOR3(1, 1.5f, 1));
  ASSERT_EQ(keyed->GetNumTranslationKeys(shin), 2u);
  keyed->GetTranslationKeys(shin, translation);
  EXPECT_EQ(translation[1].Value, D3DXVECTOR3(0, -1.25f, 0.5f));
}

// Each encoding is checked against the description, and the binary and compressed results also
// against the text result, which covers what the single checks leave out.
TEST(HierarchyLoad, EveryEncodingGivesTheDescribedFramesMeshSkinAndKeys) {
  const ExpectedLeg leg = DescribedLeg();
  std::string textSummary;
  // Text has to come first, because its turn fills the summary that the other two are compared
  // with.
  for (XEncoding encoding : {XEncoding::Text, XEncoding::Binary, XEncoding::Compressed}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    LoadedHierarchy loaded;
    ASSERT_EQ(loaded.Load(WriteFigure(kLegDescription, encoding)), D3D_OK);
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_STREQ(loaded.root->Name, "pelvis");
    EXPECT_EQ(loaded.root->pFrameSibling, nullptr);
    D3DXFRAME* thigh = loaded.root->pFrameFirstChild;
    ASSERT_NE(thigh, nullptr);
    EXPECT_STREQ(thigh->Name, "thigh");
    // The thigh sits at (0.5, 1, 0) from its parent, and _42 is the y part of that.
    EXPECT_EQ(thigh->TransformationMatrix._42, 1.0f);
    ASSERT_NE(thigh->pFrameFirstChild, nullptr);
    EXPECT_STREQ(thigh->pFrameFirstChild->Name, "shin");
    ASSERT_NE(thigh->pMeshContainer, nullptr);
    EXPECT_EQ(thigh->pMeshContainer->pNextMeshContainer, nullptr);

    RecordedContainer& container = loaded.allocator.Recorded(thigh->pMeshContainer);
    EXPECT_EQ(container.name, "leg");
    ExpectLegVertices(container.mesh.get(), leg.geometry);
    ASSERT_EQ(container.materials.size(), 3u);
    EXPECT_STREQ(container.materials[0].pTextureFilename, "leg.png");
    EXPECT_STREQ(container.materials[1].pTextureFilename, "leg#nail.png");
    // A material without a texture gives a null file name, not an empty string.
    EXPECT_EQ(container.materials[2].pTextureFilename, nullptr);
    const D3DMATERIAL9& nail = container.materials[1].MatD3D;
    // The fourth number on the material line is the alpha of the diffuse colour.
    EXPECT_EQ(nail.Diffuse.a, 0.5f);
    EXPECT_EQ(nail.Power, 8.0f);
    EXPECT_EQ(nail.Ambient.r, 0.0f);
    ASSERT_TRUE(container.skin);
    ExpectLegSkin(container.skin.get(), leg);

    ASSERT_TRUE(loaded.controller);
    EXPECT_EQ(loaded.controller->GetNumAnimationSets(), 2u);
    // One output for each animated frame over both sets: thigh and shin from KICK, pelvis from
    // REST.
    EXPECT_EQ(loaded.controller->GetMaxNumAnimationOutputs(), 3u);
    ExpectKickKeys(loaded.controller.get());

    const std::string summary = Summarize(loaded.root, loaded.allocator, loaded.controller.get());
    if (encoding == XEncoding::Text)
      textSummary = summary;
    else
      EXPECT_EQ(summary, textSummary);
  }
}

// Three neighbours per face, computed anew from the loaded mesh. The distance of 0 joins just
// those vertices whose positions are identical, so the loader's adjacency must follow the same
// rule to match.
TEST(HierarchyLoad, AdjacencyIsThatOfTheMesh) {
  LoadedHierarchy loaded;
  ASSERT_EQ(loaded.Load(WriteFigure(kLegDescription, XEncoding::Binary)), D3D_OK);
  RecordedContainer& container = loaded.allocator.Recorded(loaded.root->pFrameFirstChild->pMeshContainer);
  std::vector<uint32_t> expected(container.mesh->GetNumFaces() * 3);
  ASSERT_EQ(container.mesh->GenerateAdjacency(0.0f, expected.data()), D3D_OK);
  EXPECT_EQ(container.adjacency, expected);
}

// Shows that the controller is bound to the matrices in the loaded frames: advancing time changes
// the frame found by name, with no registration by the test. The track needs its set and has to be
// enabled before the time moves.
TEST(HierarchyLoad, ControllerDrivesTheFramesByName) {
  LoadedHierarchy loaded;
  ASSERT_EQ(loaded.Load(WriteFigure(kLegDescription, XEncoding::Text)), D3D_OK);
  ComPtr<ID3DXAnimationSet> kick;
  ASSERT_EQ(loaded.controller->GetAnimationSetByName("KICK", kick.put()), D3D_OK);
  ASSERT_EQ(loaded.controller->SetTrackAnimationSet(0, kick.get()), D3D_OK);
  ASSERT_EQ(loaded.controller->SetTrackEnable(0, true), D3D_OK);
  // Half a second at 60 ticks per second is tick 30, midway between the shin's position keys at 0
  // and 60. The y value is halfway from -1 to -1.25, which is -1.125, and z halfway from 0 to 0.5,
  // which is 0.25.
  ASSERT_EQ(loaded.controller->AdvanceTime(0.5, nullptr), D3D_OK);
  const D3DXFRAME* shin = D3DXFrameFind(loaded.root, "shin");
  ASSERT_NE(shin, nullptr);
  EXPECT_NEAR(shin->TransformationMatrix._42, -1.125f, 1e-6f);
  EXPECT_NEAR(shin->TransformationMatrix._43, 0.25f, 1e-6f);
}

TEST(HierarchyLoad, SampleFigureHasItsSetsBonesAndHooks) {
  LoadedHierarchy loaded;
  ASSERT_EQ(loaded.Load(WriteSampleFigure(XEncoding::Compressed)), D3D_OK);
  ASSERT_TRUE(loaded.controller);
  std::vector<std::string> sets;
  for (uint32_t i = 0; i < loaded.controller->GetNumAnimationSets(); ++i) {
    ComPtr<ID3DXAnimationSet> set;
    loaded.controller->GetAnimationSet(i, set.put());
    sets.emplace_back(set->GetName());
  }
  // Sets keep a fixed order, so a caller may address them by index as well as by name.
  EXPECT_EQ(sets, (std::vector<std::string>{"STAND", "BASIC", "WALK", "ATTACK01", "HUG", "HUG_OFF", "DAMAGE", "DEAD",
                                            "RUN"}));

  const D3DXFRAME* root = D3DXFrameFind(loaded.root, "root");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->pMeshContainer, nullptr);
  RecordedContainer& body = loaded.allocator.Recorded(root->pMeshContainer);
  EXPECT_EQ(body.name, "body");
  ASSERT_TRUE(body.skin);
  ASSERT_EQ(body.skin->GetNumBones(), 2u);
  // A bone is tied to its frame by name alone, so a bone name with no frame in the hierarchy could
  // not be posed.
  for (uint32_t bone = 0; bone < 2; ++bone)
    EXPECT_NE(D3DXFrameFind(loaded.root, body.skin->GetBoneName(bone)), nullptr) << body.skin->GetBoneName(bone);
  ASSERT_EQ(body.materials.size(), 2u);
  EXPECT_STREQ(body.materials[0].pTextureFilename, "figure.png");
  EXPECT_STREQ(body.materials[1].pTextureFilename, "figure#cloth.png");

  // The hooks run in this order, and the order gives the call numbers used by the refusal test
  // below. The mesh hook is called once although it delivers two material names.
  EXPECT_EQ(loaded.userData.calls,
            (std::vector<std::string>{"top ObjectTransform", "mesh body MeshMaterialName", "top ObjectKeyTable"}));
  EXPECT_EQ(loaded.userData.materialNames, (std::vector<std::string>{"skin", "cloth"}));
}

// Every hook of the sample figure, and the allocator, in turn answering a failure.
TEST(HierarchyLoad, RefusalByAHookOrTheAllocatorUndoesTheLoad) {
  // Call and container numbers count from 1, and 0 leaves that side working. The result is both
  // what the refusing side answers and what the load has to return.
  struct Case {
    int failCall;
    int failContainer;
    HRESULT result;
  };
  // Calls 1, 2 and 3 are the transform, the mesh's material names and the key table. Differing
  // codes show that the refusal is handed on as it is.
  for (const Case& c : {Case{1, 0, E_FAIL}, Case{2, 0, E_OUTOFMEMORY}, Case{3, 0, E_INVALIDARG},
                        Case{0, 1, E_OUTOFMEMORY}}) {
    // Joins both numbers in one trace value: 10, 20 and 30 for the hooks, 1 for the allocator.
    SCOPED_TRACE(c.failCall * 10 + c.failContainer);
    LoadedHierarchy loaded;
    loaded.userData.failCallNumber = c.failCall;
    loaded.userData.failWith = c.result;
    loaded.allocator.failContainerNumber = c.failContainer;
    loaded.allocator.failContainerWith = c.result;
    EXPECT_EQ(loaded.Load(WriteSampleFigure(XEncoding::Text)), c.result);
    EXPECT_EQ(loaded.root, nullptr);
    EXPECT_FALSE(loaded.controller);
    // Frames and containers made before the refusal must have been given back to the allocator by
    // the time Load returns, as the caller gets no root to free them from.
    EXPECT_EQ(loaded.allocator.LiveFrames(), 0u);
    EXPECT_EQ(loaded.allocator.LiveContainers(), 0u);
  }
}

}  // namespace
