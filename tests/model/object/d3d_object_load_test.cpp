// Loading a model file: the material-name pass, names and textures of materials, the mesh
// options given to the hierarchy loader and its one retry in system memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/object/mesh_hierarchy_loader.h"
#include "model/object/texture_file_name.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/xfile_writer/xfile_tree.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using model_test::AddContainer;
using model_test::MakeCubeMesh;
using model_test::Material;
using model_test::NewObject;
using testing::HasSubstr;
using xfile_writer::XObject;

// Checks what loading a model does around the hierarchy loader: how mesh options are rewritten,
// when a failed load is tried again, and what the finished object holds. Table tests call the
// helper functions for flags and file names. The ScriptedLoad tests swap the real loader for one
// that plays back results and drive D3DObject::Create through it. The remaining tests call the
// AllocateHierarchy hooks directly, where material names come from a pass over the file or from
// the part after '#' in a texture name.
TEST(MeshLoadOptions, ManagedBuffersMoveToSystemMemoryUnlessWriteOnlyOrDynamic) {
  // A 9Ex device takes no managed pool, so the managed bit is removed for the vertex and the index
  // buffer separately. A write-only or dynamic buffer is left in the default pool, another one
  // goes to system memory. In the third row the index buffer is dynamic, so IB_MANAGED just
  // disappears while 32BIT passes through.
  const struct {
    uint32_t caller;
    uint32_t loaded;
  } cases[] = {
      {D3DXMESH_MANAGED, D3DXMESH_SYSTEMMEM},
      {D3DXMESH_VB_MANAGED | D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_WRITEONLY},
      {D3DXMESH_IB_MANAGED | D3DXMESH_IB_DYNAMIC | D3DXMESH_32BIT, D3DXMESH_IB_DYNAMIC | D3DXMESH_32BIT},
      {D3DXMESH_VB_MANAGED, D3DXMESH_VB_SYSTEMMEM},
      {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MeshLoadOptions(c.caller), c.loaded) << std::hex << c.caller;
}

TEST(MeshLoadOptions, TheRetryAddsSystemMemoryWhereNoPoolIsChosen) {
  // A retry of 0 means there is no second attempt. VB_SYSTEMMEM gains the index half and becomes
  // SYSTEMMEM; in the last row both buffers already have a pool, so nothing can be added.
  const struct {
    uint32_t options;
    uint32_t retry;
  } cases[] = {
      {0, D3DXMESH_SYSTEMMEM},
      {D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_WRITEONLY | D3DXMESH_SYSTEMMEM},
      {D3DXMESH_VB_SYSTEMMEM, D3DXMESH_SYSTEMMEM},
      {D3DXMESH_IB_SYSTEMMEM, D3DXMESH_SYSTEMMEM},
      {D3DXMESH_SYSTEMMEM, 0},
      {D3DXMESH_VB_MANAGED | D3DXMESH_IB_SYSTEMMEM, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemMemoryRetryOptions(c.options), c.retry) << std::hex << c.options;
}

// A hierarchy loader that answers from a script of results, recording the options it was given;
// a success builds one frame through the caller's hooks.
struct ScriptedLoader {
  // Static because the loader hook is a plain function pointer with no context argument. The
  // values outlive a test: SetUp clears options and build, while results is set by the test.
  static inline std::vector<HRESULT> results;
  static inline std::vector<uint32_t> options;
  // Adds to the hierarchy after the root frame is made.
  static inline void (*build)(ID3DXAllocateHierarchy*, D3DXFRAME*, ID3DXAnimationController**) = nullptr;

  static HRESULT Load(const void*, uint32_t, uint32_t meshOptions, IDirect3DDevice9Ex*,
                      ID3DXAllocateHierarchy* allocator, ID3DXLoadUserData*, D3DXFRAME** root,
                      ID3DXAnimationController** controller) {
    options.push_back(meshOptions);
    *root = nullptr;
    *controller = nullptr;
    // Attempt n takes result n, counted by the options recorded so far: the second call reads
    // results.at(1). A call beyond the script makes at() throw, so an unplanned attempt cannot
    // pass unnoticed.
    const HRESULT result = results.at(options.size() - 1);
    if (SUCCEEDED(result)) {
      // The frame comes from the caller's hooks, so it can be freed by the allocator that made it.
      // A failure leaves root and controller null.
      allocator->CreateFrame("root", root);
      if (build) build(allocator, *root, controller);
    }
    return result;
  }
};

class ScriptedLoad : public testing::Test {
 protected:
  // The two files hold just a header, since the frames come from the script. They have to exist,
  // because a missing file fails before the loader is called.
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    program_.write("mesh/obj/box.x", "xof 0303txt 0032\n");
    program_.write("mesh/map/Box.x", "xof 0303txt 0032\n");
    SetProgramFolder(program_.path().wstring());
    ScriptedLoader::options.clear();
    ScriptedLoader::build = nullptr;
    // The previous loader is kept and put back in TearDown, so later tests in the process do not
    // run on the script.
    previous_ = ReplaceMeshHierarchyLoader(&ScriptedLoader::Load);
    loggingEnabled = 1;
  }
  void TearDown() override {
    ReplaceMeshHierarchyLoader(previous_);
    SetProgramFolder(L"");
  }

  test_support::TempFolder program_;
  MeshHierarchyLoader previous_ = nullptr;
};

TEST_F(ScriptedLoad, OutOfVideoMemoryIsRetriedOnceInSystemMemory) {
  // The write-only vertex buffer loses its managed bit and has no pool, while the index buffer
  // goes to system memory. The retry therefore adds VB_SYSTEMMEM, and the second result lets it
  // succeed.
  ScriptedLoader::results = {D3DERR_OUTOFVIDEOMEMORY, S_OK};
  D3DObject* object = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(D3DObject::Create(&object, "mesh\\obj\\box.x", D3DXMESH_MANAGED | D3DXMESH_VB_WRITEONLY), S_OK);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ScriptedLoader::options,
            (std::vector<uint32_t>{D3DXMESH_VB_WRITEONLY | D3DXMESH_IB_SYSTEMMEM,
                                   D3DXMESH_VB_WRITEONLY | D3DXMESH_IB_SYSTEMMEM | D3DXMESH_VB_SYSTEMMEM}));
  EXPECT_EQ(*object->name, "box.x");
  EXPECT_EQ(*object->sourcePath, "mesh\\obj\\box.x");
  EXPECT_EQ(D3DObject::Find("BOX.X"), object);
  ASSERT_NE(object->rootFrame, nullptr);
  object->Release();
}

TEST_F(ScriptedLoad, ASecondFailureIsTheResultAndLeavesNothing) {
  ScriptedLoader::results = {E_OUTOFMEMORY, D3DERR_INVALIDCALL};
  // Non-null on entry, to show that Create itself writes null on failure.
  D3DObject* object = reinterpret_cast<D3DObject*>(0x1);
  testing::internal::CaptureStderr();
  // The caller gets the code of the second attempt, not the E_OUTOFMEMORY that led to it.
  EXPECT_EQ(D3DObject::Create(&object, "mesh\\obj\\box.x", 0), D3DERR_INVALIDCALL);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ScriptedLoader::options.size(), 2u);
  EXPECT_THAT(log, HasSubstr("D3DObject::LoadObject: D3DERR_INVALIDCALL \"mesh\\obj\\box.x\""));
  EXPECT_THAT(log, HasSubstr("D3DObject::Load: D3DERR_INVALIDCALL \"mesh\\obj\\box.x\""));
  EXPECT_EQ(D3DObject::Find("box.x"), nullptr);
}

TEST_F(ScriptedLoad, NoRetryWhenBothBuffersAlreadyHaveAPoolOrTheErrorIsAnother) {
  const struct {
    uint32_t options;
    HRESULT first;
  } cases[] = {{D3DXMESH_SYSTEMMEM, E_OUTOFMEMORY}, {0, E_FAIL}};
  for (const auto& c : cases) {
    // Attempts are counted by options, so without this the next case would read its script from
    // the second result.
    ScriptedLoader::options.clear();
    ScriptedLoader::build = nullptr;
    // The S_OK in second place would turn an unwanted retry into a success, which the check of the
    // result would catch.
    ScriptedLoader::results = {c.first, S_OK};
    D3DObject* object = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DObject::Create(&object, "mesh\\obj\\box.x", c.options), c.first);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ScriptedLoader::options.size(), 1u);
  }
}

TEST_F(ScriptedLoad, TwoFilesOfOneNameInDifferentFoldersAreFoundInLoadOrder) {
  ScriptedLoader::results = {S_OK, S_OK};
  D3DObject* first = nullptr;
  D3DObject* second = nullptr;
  ASSERT_EQ(D3DObject::Create(&first, "mesh\\obj\\box.x", 0), S_OK);
  ASSERT_EQ(D3DObject::Create(&second, "mesh\\map\\Box.x", 0), S_OK);
  // Both are registered as box.x, the file part in lower case; the earlier load answers, and
  // releasing it uncovers the second.
  EXPECT_EQ(D3DObject::Find("box.x"), first);
  first->Release();
  EXPECT_EQ(D3DObject::Find("box.x"), second);
  EXPECT_EQ(*second->sourcePath, "mesh\\map\\Box.x");
  second->Release();
  EXPECT_EQ(D3DObject::Find("box.x"), nullptr);
}

TEST_F(ScriptedLoad, ABoneWithoutItsFrameFailsTheLoadAndLeavesNoHierarchy) {
  ScriptedLoader::results = {S_OK};
  // A lambda without captures converts to the plain function pointer that build is. The cast
  // inside relies on Create passing hooks of type AllocateHierarchy.
  ScriptedLoader::build = [](ID3DXAllocateHierarchy* hooks, D3DXFRAME* root, ID3DXAnimationController**) {
    // No frame is called ghost, so the load fails on the bone although the loader itself returned
    // S_OK.
    model_test::AddSkinnedCube(*static_cast<AllocateHierarchy*>(hooks), root, "ghost");
  };
  D3DObject* object = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(D3DObject::Create(&object, "mesh\\obj\\box.x", 0), E_FAIL);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("D3DObject::LoadObject: E_FAIL \"mesh\\obj\\box.x\""));
  EXPECT_EQ(object, nullptr);
}

TEST_F(ScriptedLoad, AControllerGetsItsSetsConvertedAndNamed) {
  ScriptedLoader::results = {S_OK};
  ScriptedLoader::build = [](ID3DXAllocateHierarchy*, D3DXFRAME*, ID3DXAnimationController** controller) {
    const auto walk = model_test::MakeSet("Walk", 1.0, "root");
    const auto again = model_test::MakeSet("WALK", 0.5, "root");
    ID3DXAnimationController* made = nullptr;
    D3DXCreateAnimationController(4, 4, 2, 10, &made);
    // The controller takes its own reference to a registered set, so walk and again may be
    // released when the lambda ends.
    made->RegisterAnimationSet(walk.get());
    made->RegisterAnimationSet(again.get());
    *controller = made;
  };
  D3DObject* object = nullptr;
  ASSERT_EQ(D3DObject::Create(&object, "mesh\\obj\\box.x", 0), S_OK);
  EXPECT_NE(object->flags & D3DObject::kFlagSetsCompressed, 0u);
  EXPECT_NE(object->handler, nullptr);
  EXPECT_EQ(object->namedSetCount, 1u);  // two sets of one lowercased name: the first keeps it
  EXPECT_EQ(object->FindAnimation("walk"), 0);
  ID3DXAnimationSet* set = nullptr;
  ASSERT_EQ(object->controller->GetAnimationSet(0, &set), D3D_OK);
  EXPECT_NE(set->AsCompressed(), nullptr);
  set->Release();
  object->Release();
}

TEST_F(ScriptedLoad, AMissingFileFailsWithItsPath) {
  D3DObject* object = nullptr;
  testing::internal::CaptureStderr();
  // The missing file is noticed before the loader runs, so options stays empty. A null path fails
  // the same way and is logged as "(NULL)".
  EXPECT_EQ(D3DObject::Create(&object, "mesh\\obj\\none.x", 0), E_FAIL);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("D3DObject::Load: E_FAIL \"mesh\\obj\\none.x\""));
  EXPECT_TRUE(ScriptedLoader::options.empty());
  testing::internal::CaptureStderr();
  EXPECT_EQ(D3DObject::Create(&object, nullptr, 0), E_FAIL);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("D3DObject::Load: E_FAIL \"(NULL)\""));
}

TEST(TextureFileNames, AHashSplitsTheTextureFromTheMaterialName) {
  // The first '#' splits the name and the extension goes back to the texture: tex\wall#stone.png
  // gives tex\wall.png and stone, a#b#c.png gives a.png and b#c. With no file name before the '#',
  // the texture is empty and the folder is dropped too.
  const struct {
    const char* file;
    const char* texture;
    const char* name;  // null: the '#' rule names nothing
  } cases[] = {
      {"a#b.dds", "a.dds", "b"},
      {"#b.dds", "", "b"},
      {"a.dds", "a.dds", nullptr},
      {"tex\\wall#stone.png", "tex\\wall.png", "stone"},
      {"tex\\#stone.png", "", "stone"},
      {"a#b", "a", "b"},
      {"a#b#c.png", "a.png", "b#c"},
  };
  for (const auto& c : cases) {
    const TextureFileName split = SplitTextureFileName(c.file);
    EXPECT_EQ(split.texture, c.texture) << c.file;
    EXPECT_EQ(split.materialName.has_value(), c.name != nullptr) << c.file;
    if (c.name) { EXPECT_EQ(*split.materialName, c.name) << c.file; }
  }
}

TEST(TextureFileNames, TexturesLieBesideTheModelAndNeverOutsideTheData) {
  // The texture name, subfolders included, replaces the file part of the model path; without a
  // model path it stands alone.
  EXPECT_EQ(TexturePathBeside("mesh\\obj\\box.x", "a.dds"), "mesh\\obj\\a.dds");
  EXPECT_EQ(TexturePathBeside("mesh\\obj\\box.x", "tex\\a.dds"), "mesh\\obj\\tex\\a.dds");
  EXPECT_EQ(TexturePathBeside("", "a.dds"), "a.dds");
  loggingEnabled = 1;
  // Parent steps, a drive letter and a leading slash of either kind give no path and a log line.
  for (const char* outside : {"..\\a.dds", "tex\\..\\..\\a.dds", "C:\\a.dds", "\\a.dds", "/etc/passwd"}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TexturePathBeside("mesh\\obj\\box.x", outside).has_value()) << outside;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("outside the game data")) << outside;
  }
  // Two dots inside a file name are not a parent step.
  EXPECT_TRUE(TexturePathBeside("mesh\\obj\\box.x", "a..b.dds").has_value());
}

XObject NamedMaterial(const char* name, float red) {
  XObject material{"Material", name, {}, {}, {}};
  // Eleven floats in the order of the .x Material template: face colour with alpha, power,
  // specular, emissive.
  material.Float(red).Float(0).Float(0).Float(1).Float(8).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0);
  return material;
}

XObject TriangleMesh(const char* name, std::vector<XObject> materials) {
  XObject mesh{"Mesh", name, {}, {}, {}};
  mesh.Dword(3);
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) mesh.Float(v);
  mesh.Dword(1).Dword(3).Dword(0).Dword(1).Dword(2);
  XObject list{"MeshMaterialList", "", {}, {}, {}};
  // Material count, face count, then the material of the one face. Further materials may be listed
  // without a face using them, which lets a test choose the number of names freely.
  list.Dword(static_cast<uint32_t>(materials.size())).Dword(1).Dword(0);
  list.children = std::move(materials);
  mesh.children.push_back(list);
  return mesh;
}

// Top-level material "top"; mesh "body" with "skin" and an unnamed one; mesh "legs" with one
// unnamed material, which borrows the top-level name at its position.
std::vector<uint8_t> MaterialNameFile() {
  xfile_writer::XTree tree;
  tree.objects.push_back(NamedMaterial("top", 1));
  XObject frame{"Frame", "root", {}, {}, {}};
  // The unnamed material sits at position 1, where there is no top-level material to borrow from,
  // so its name stays empty.
  frame.children.push_back(TriangleMesh("body", {NamedMaterial("skin", 1), NamedMaterial("", 0.5f)}));
  frame.children.push_back(TriangleMesh("legs", {NamedMaterial("", 0.25f)}));
  tree.objects.push_back(frame);
  return xfile_writer::EncodeXFile(tree, xfile_writer::XEncoding::Text);
}

// An absent name becomes "(null)", which tells it from a name that is present but empty.
std::vector<std::string> NamesOf(const D3DMesh* mesh) {
  std::vector<std::string> names;
  for (const auto& name : mesh->materialNames) names.push_back(name.value_or("(null)"));
  return names;
}

TEST(MaterialNamePass, CollectsNamesPerMeshAndNamesContainersWhoseCountMatches) {
  auto object = NewObject();
  AllocateHierarchy hooks(object.get());
  const std::vector<uint8_t> file = MaterialNameFile();
  ASSERT_EQ(hooks.LoadMaterialNames(file.data(), file.size()), S_OK);
  const auto& lists = hooks.materialNameLists();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].names, std::vector<std::string>{"top"});
  EXPECT_EQ(lists[1].meshName, "body");
  EXPECT_EQ(lists[1].names, (std::vector<std::string>{"skin", ""}));
  EXPECT_EQ(lists[2].names, std::vector<std::string>{"top"});

  object->rootFrame = model_test::NewFrame("root");
  D3DXFRAME* root = object->rootFrame;
  // No device is needed, since lists are chosen by mesh name and material count. BODY finds the
  // list of body, so the match ignores case.
  const ComPtr<ID3DXMesh> cube = MakeCubeMesh(nullptr, D3DFVF_XYZ);
  // Counts that match take the pass's names, whatever the texture names say.
  EXPECT_EQ(NamesOf(AddContainer(hooks, root, "BODY", cube.get(), {Material(0xFFFFFFFF, "a#b.dds"), Material(0)})),
            (std::vector<std::string>{"skin", ""}));
  // No list of that name: the first list, whose one name fits one material.
  EXPECT_EQ(NamesOf(AddContainer(hooks, root, "arm", cube.get(), {Material(0)})), std::vector<std::string>{"top"});
  // A count that differs keeps what the texture names give.
  EXPECT_EQ(NamesOf(AddContainer(hooks, root, "body", cube.get(),
                                 {Material(0, "a#b.dds"), Material(0, "#c.dds"), Material(0, "a.dds")})),
            (std::vector<std::string>{"b", "c", "(null)"}));
}

TEST(MaterialNamePass, ADamagedFileIsLoggedAndLeavesOnlyTheFirstList) {
  AllocateHierarchy hooks(nullptr);
  const std::string damaged = "xof 0303txt 0032\nFrame root { Mesh body { 3;";
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(FAILED(hooks.LoadMaterialNames(damaged.data(), damaged.size())));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("AllocateHierarchy::LoadMaterialNames: "));
  // The list for top-level materials is there even after a failure, so a container that falls back
  // on the first list has one to read.
  ASSERT_FALSE(hooks.materialNameLists().empty());
  EXPECT_TRUE(hooks.materialNameLists().front().names.empty());
}

TEST(MeshContainers, MaterialsTakeTheirDiffuseAsAmbientAndKeepNoTextureName) {
  auto object = NewObject();
  object->rootFrame = model_test::NewFrame("root");
  AllocateHierarchy hooks(object.get());
  const ComPtr<ID3DXMesh> cube = MakeCubeMesh(nullptr, D3DFVF_XYZ);
  D3DXMATERIAL material = Material(0xFF336699, "a.dds");
  // Cleared first, so an ambient equal to the diffuse must come from the hook.
  material.MatD3D.Ambient = {0, 0, 0, 0};
  const D3DMesh* mesh = AddContainer(hooks, object->rootFrame, "m", cube.get(), {material});
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->pMaterials[0].pTextureFilename, nullptr);
  EXPECT_EQ(mesh->pMaterials[0].MatD3D.Ambient.r, material.MatD3D.Diffuse.r);
  EXPECT_EQ(mesh->pMaterials[0].MatD3D.Ambient.b, material.MatD3D.Diffuse.b);
  EXPECT_EQ(mesh->textures.size(), 1u);
  EXPECT_EQ(mesh->textures[0], nullptr);  // no device: the load fails and leaves the slot empty
}

TEST(MeshContainers, OnlyPlainMeshesAreAccepted) {
  AllocateHierarchy hooks(nullptr);
  const ComPtr<ID3DXMesh> cube = MakeCubeMesh(nullptr, D3DFVF_XYZ);
  // The mesh pointer is valid, so the type is the reason for the refusal.
  const D3DXMESHDATA progressive{D3DXMESHTYPE_PMESH, cube.get()};
  // Non-null on entry, to show that a refusal clears the out pointer.
  D3DXMESHCONTAINER* container = reinterpret_cast<D3DXMESHCONTAINER*>(0x1);
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(hooks.CreateMeshContainer("p", &progressive, nullptr, nullptr, 0, nullptr, nullptr, &container), E_FAIL);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("AllocateHierarchy::CreateMeshContainer: E_FAIL"));
  EXPECT_EQ(container, nullptr);
}

}  // namespace
