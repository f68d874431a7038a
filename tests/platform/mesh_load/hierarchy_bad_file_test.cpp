// Files whose numbers do not fit what they hold, and a device that runs out of memory halfway:
// the load fails with the file's or the device's result and leaves nothing behind.
#include <gtest/gtest.h>

#include "platform/gfx/mesh_load/loaded_mesh_creation.h"
#include "tests/platform/mesh_load/mesh_load_fixture.h"
#include "tests/platform/mesh_load/mesh_load_objects.h"

namespace {

using namespace mesh_load_test;
using xfile_writer::XEncoding;
using xfile_writer::XObject;
using xfile_writer::XTree;

// Four corners give valid vertex indices 0 to 3, so the 4 used in the cases below is the first
// index out of range.
const std::vector<Position> kCorners = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};

// Puts the child in a frame named "holder", the name that the skin and animation cases refer to.
// The templates go with the tree into the file, so a case can bring its own object layouts.
XTree InFrame(XObject child, std::vector<std::string> templates = {}) {
  XObject frame = FrameObject("holder", Translation(0, 0, 0));
  frame.children.push_back(std::move(child));
  return XTree{std::move(templates), {frame}};
}

// Takes both objects by value and returns the changed parent, so calls can be nested inside a case
// without touching the caller's objects.
XObject WithChild(XObject parent, XObject child) {
  parent.children.push_back(std::move(child));
  return parent;
}

// Builds one influence in file order: bone name, weight count 1, one vertex index, one weight of
// 1, then the offset matrix. With four corners, vertex 4 is out of range while the counts still
// agree with the data.
XObject SkinWeights(const std::string& bone, uint32_t vertex) {
  XObject weights{"SkinWeights", "", {}, {}, {}};
  weights.String(bone).Dword(1).Dword(vertex).Float(1);
  for (float v : Translation(0, 0, 0)) weights.Float(v);
  return weights;
}

// Pairs a sound frame and mesh with a set "MOVE" whose animation refers to "holder". The key
// passed in is thus the one part that can make the load fail.
XTree Animated(XObject key, std::vector<std::string> templates = {}) {
  XTree tree = InFrame(TriangleMesh("m", kCorners, {{0, 1, 2}}, {}, 0));
  tree.templates = std::move(templates);
  XObject animation{"Animation", "", {}, {"holder"}, {}};
  animation.children.push_back(std::move(key));
  tree.objects.push_back(WithChild(XObject{"AnimationSet", "MOVE", {}, {}, {}}, std::move(animation)));
  return tree;
}

TEST(HierarchyBadFile, NumbersThatDoNotFitFailAndLeaveNothing) {
  struct Case {
    const char* name;
    XTree tree;
  };
  XObject threeValueRotation{"AnimationKey", "", {}, {}, {}};
  // Key type 0 is rotation: one key at time 0 that announces three values and holds three. The
  // object is consistent in itself, but a quaternion needs four.
  threeValueRotation.Dword(0).Dword(1).Dword(0).Dword(3).Float(1).Float(0).Float(0);
  XObject unknownKeyType{"AnimationKey", "", {}, {}, {}};
  unknownKeyType.Dword(3).Dword(1).Dword(0).Dword(3).Float(1).Float(0).Float(0);
  // The three huge counts use short templates that carry the ids of the standard mesh, material
  // list and animation key templates but declare just the leading numbers. The object then parses
  // while the arrays its count promises are absent. The sizes also overflow 32 bits: 0x40000000
  // face indices of 4 bytes take 2^32 bytes, which wraps to 0, so a length check has to survive
  // the multiplication.
  const std::vector<Case> cases = {
      {"face index past the vertices", InFrame(TriangleMesh("m", kCorners, {{0, 1, 4}}, {}, 0))},
      {"normal index past the normals",
       InFrame(TriangleMesh("m", kCorners, {{0, 1, 2}}, {}, 0, {{0, 0, 1}, {0, 0, 1}}))},
      {"material index past the materials", InFrame(TriangleMesh("m", kCorners, {{0, 1, 2}, {1, 3, 2}}, {0, 2}, 2))},
      {"skin influence past the vertices",
       InFrame(WithChild(TriangleMesh("m", kCorners, {{0, 1, 2}}, {}, 0), SkinWeights("holder", 4)))},
      {"huge vertex count",
       InFrame(XObject{"ShortMesh", "m", {}, {}, {}}.Dword(0xFFFFFFF0u).Dword(1),
               {"template ShortMesh {\n <3D82AB44-62DA-11CF-AB39-0020AF71E433>\n DWORD nVertices;\n DWORD nFaces;\n}"})},
      {"huge face material count",
       InFrame(WithChild(TriangleMesh("m", kCorners, {{0, 1, 2}}, {}, 0),
                         XObject{"ShortList", "", {}, {}, {}}.Dword(1).Dword(0x40000000u)),
               {"template ShortList {\n <F6F23F42-7686-11CF-8F52-0040333594A3>\n DWORD nMaterials;\n DWORD nFaces;\n}"})},
      {"huge key count",
       Animated(XObject{"ShortKey", "", {}, {}, {}}.Dword(2).Dword(0x7FFFFFFFu),
                {"template ShortKey {\n <10DD46A8-775B-11CF-8F52-0040333594A3>\n DWORD keyType;\n DWORD nKeys;\n}"})},
      {"rotation key of three values", Animated(threeValueRotation)},
      {"unknown key type", Animated(unknownKeyType)},
  };
  for (const Case& c : cases) {
    for (XEncoding encoding : {XEncoding::Text, XEncoding::Binary}) {
      SCOPED_TRACE(std::string(c.name) + (encoding == XEncoding::Text ? " (text)" : " (binary)"));
      // A new hierarchy for each file and encoding, so the live counts below belong to this load
      // alone.
      LoadedHierarchy loaded;
      EXPECT_EQ(loaded.Load(xfile_writer::EncodeXFile(c.tree, encoding)), D3DXFERR_BADFILE);
      EXPECT_EQ(loaded.root, nullptr);
      EXPECT_FALSE(loaded.controller);
      EXPECT_EQ(loaded.allocator.LiveFrames(), 0u);
      EXPECT_EQ(loaded.allocator.LiveContainers(), 0u);
    }
  }
}

TEST(HierarchyBadFile, CutShortFileFails) {
  std::vector<uint8_t> file = WriteSampleFigure(XEncoding::Binary);
  // Half the bytes keep the start of the file and break off the data after it.
  file.resize(file.size() / 2);
  LoadedHierarchy loaded;
  EXPECT_EQ(loaded.Load(file), D3DXFERR_BADFILE);
  EXPECT_EQ(loaded.root, nullptr);
}

// The n-th mesh made (counting from 1) fails with `g_failure`.
int g_meshesBeforeFailure = 0;
HRESULT g_failure = S_OK;
// Counts down before testing. From 2, the first call leaves 1 and makes a mesh, the second reaches
// 0 and fails, and later calls go negative and make meshes again, so one call fails per setting.
HRESULT FailingCreator(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf, IDirect3DDevice9Ex* device,
                       ID3DXMesh** mesh) {
  if (--g_meshesBeforeFailure == 0) return g_failure;
  return D3DXCreateMeshFVF(faces, vertices, options, fvf, device, mesh);
}

// One mesh in each of two top-level frames, so a failure at the second mesh comes when there is
// already finished work to undo.
XTree TwoMeshFrames() {
  XTree tree;
  for (const char* name : {"first", "second"}) {
    XObject frame = FrameObject(name, Translation(1, 0, 0));
    frame.children.push_back(TriangleMesh(name, kCorners, {{0, 1, 2}}, {}, 0));
    tree.objects.push_back(frame);
  }
  return tree;
}

TEST(HierarchyBadFile, DeviceOutOfMemoryComesBackUnchanged) {
  // Two different codes show that the loader passes on the result it was given and does not answer
  // with a fixed one.
  for (HRESULT failure : {D3DERR_OUTOFVIDEOMEMORY, E_OUTOFMEMORY}) {
    SCOPED_TRACE(failure);
    const std::vector<uint8_t> file = xfile_writer::EncodeXFile(TwoMeshFrames(), XEncoding::Binary);
    g_failure = failure;
    gfx_mesh_load::ScopedLoadedMeshCreator creator(&FailingCreator);
    {
      // Set again before each load, because the calls of the previous one have used the counter
      // up.
      g_meshesBeforeFailure = 2;
      LoadedHierarchy loaded;
      EXPECT_EQ(loaded.Load(file, D3DXMESH_MANAGED), failure);
      // The first mesh had reached its container before the second failed, so the zero live counts
      // below mean it was destroyed again.
      EXPECT_EQ(loaded.allocator.containersMade, 1);
      EXPECT_EQ(loaded.root, nullptr);
      EXPECT_EQ(loaded.allocator.LiveContainers(), 0u);
      EXPECT_EQ(loaded.allocator.LiveFrames(), 0u);
    }
    // The joined mesh is made after the two parts.
    g_meshesBeforeFailure = 3;
    ComPtr<ID3DXMesh> mesh;
    ComPtr<ID3DXBuffer> materials;
    // Starts at a value other than 0, so the check for 0 after the failure proves that the call
    // wrote it.
    uint32_t count = 7;
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(file.data(), static_cast<uint32_t>(file.size()), D3DXMESH_MANAGED, nullptr,
                                        nullptr, materials.put(), nullptr, &count, mesh.put()),
              failure);
    EXPECT_FALSE(mesh);
    EXPECT_FALSE(materials);
    EXPECT_EQ(count, 0u);
  }
}

}  // namespace
