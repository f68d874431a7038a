/*
 * Builds small model hierarchies in code, so that tests of placed models need no authored meshes,
 * and puts the model layer in a known state around each test. SetUp writes short text files and
 * installs LoadByWord, which reads the word after a file's header and makes the matching frames,
 * cubes, skin or animation through the hooks it is given. Material set-up runs through one static
 * function object that a test may replace. TearDown destroys the model objects before it puts back
 * the set-up and loader.
 */
#include "tests/model/instance/model_instance_fixture.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "model/object/d3d_frame.h"
#include "model/skinning/skinning_pool.h"
#include "platform/gfx/mesh/d3dx_skin_info.h"
#include "tests/model/object/model_object_fixture.h"
#include "vlib/files/file_layer.h"

namespace instance_test {

namespace {

using model_test::MakeCubeMesh;
using model_test::Material;

// A skin that counts how often it is applied.
class CountingSkin final : public ID3DXSkinInfo {
 public:
  explicit CountingSkin(ComPtr<ID3DXSkinInfo> inner) : inner_(std::move(inner)) {}

  uint32_t GetNumBones() override { return inner_->GetNumBones(); }
  uint32_t GetNumVertices() override { return inner_->GetNumVertices(); }
  const char* GetBoneName(uint32_t bone) override { return inner_->GetBoneName(bone); }
  HRESULT SetBoneName(uint32_t bone, const char* name) override { return inner_->SetBoneName(bone, name); }
  D3DXMATRIX* GetBoneOffsetMatrix(uint32_t bone) override { return inner_->GetBoneOffsetMatrix(bone); }
  HRESULT SetBoneOffsetMatrix(uint32_t bone, const D3DXMATRIX* offset) override {
    return inner_->SetBoneOffsetMatrix(bone, offset);
  }
  HRESULT SetBoneInfluence(uint32_t bone, uint32_t count, const uint32_t* vertices, const float* weights) override {
    return inner_->SetBoneInfluence(bone, count, vertices, weights);
  }
  uint32_t GetNumBoneInfluences(uint32_t bone) override { return inner_->GetNumBoneInfluences(bone); }
  HRESULT GetBoneInfluence(uint32_t bone, uint32_t* vertices, float* weights) override {
    return inner_->GetBoneInfluence(bone, vertices, weights);
  }
  HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) override { return inner_->SetDeclaration(declaration); }
  HRESULT SetFVF(uint32_t fvf) override { return inner_->SetFVF(fvf); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    return inner_->GetDeclaration(declaration);
  }
  uint32_t GetFVF() override { return inner_->GetFVF(); }
  HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bones, const D3DXMATRIX* inverseTransposes, const void* source,
                            void* destination) override {
    ++SkinApplications();
    return inner_->UpdateSkinnedMesh(bones, inverseTransposes, source, destination);
  }
  // The copy is wrapped as well, so applications through a clone reach the same counter. On
  // failure the caller's pointer stays as it was and the inner skin's error is returned.
  HRESULT Clone(ID3DXSkinInfo** clone) override {
    ComPtr<ID3DXSkinInfo> copy;
    const HRESULT result = inner_->Clone(copy.put());
    if (FAILED(result)) return result;
    *clone = new CountingSkin(std::move(copy));
    return S_OK;
  }

 private:
  ComPtr<ID3DXSkinInfo> inner_;
};

// All 24 vertices of the cube, four for each of its six sides, hang on bone 0 with weight 1 and an
// identity offset, so they move exactly as the bone does. The count is fixed here and has to match
// the mesh from MakeCubeMesh.
ComPtr<ID3DXSkinInfo> SkinMovedByBone(uint32_t fvf) {
  ComPtr<ID3DXSkinInfo> inner;
  EXPECT_EQ(D3DXCreateSkinInfoFVF(24, fvf, 1, inner.put()), S_OK);
  inner->SetBoneName(0, "bone");
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  inner->SetBoneOffsetMatrix(0, &identity);
  uint32_t vertices[24];
  float weights[24];
  for (uint32_t i = 0; i < 24; ++i) {
    vertices[i] = i;
    weights[i] = 1.0f;
  }
  inner->SetBoneInfluence(0, 24, vertices, weights);
  return ComPtr<ID3DXSkinInfo>::Adopt(new CountingSkin(std::move(inner)));
}

// The frame's container is set even when the hook fails, and is then null unless the hook wrote
// one. A null skin makes a rigid cube.
HRESULT AddCube(ID3DXAllocateHierarchy* hooks, IDirect3DDevice9Ex* device, D3DXFRAME* frame, ID3DXSkinInfo* skin,
                const std::vector<D3DXMATERIAL>& materials) {
  const uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL;
  const ComPtr<ID3DXMesh> cube = MakeCubeMesh(device, fvf);
  const D3DXMESHDATA data{D3DXMESHTYPE_MESH, cube.get()};
  D3DXMESHCONTAINER* container = nullptr;
  const HRESULT result = hooks->CreateMeshContainer("cube", &data, materials.data(), nullptr,
                                                    static_cast<uint32_t>(materials.size()), nullptr, skin, &container);
  frame->pMeshContainer = container;
  return result;
}

// root, its only child "body", whose children are "arm" and its sibling "leg", whose child is
// "foot"; each frame holds a cube in three materials.
HRESULT AddTree(ID3DXAllocateHierarchy* hooks, IDirect3DDevice9Ex* device, D3DXFRAME* root) {
  const std::vector<D3DXMATERIAL> materials{Material(kRed), Material(kGreen), Material(kBlue)};
  D3DXFRAME* body = nullptr;
  D3DXFRAME* arm = nullptr;
  D3DXFRAME* leg = nullptr;
  D3DXFRAME* foot = nullptr;
  for (auto [name, slot] : {std::pair{"body", &body}, {"arm", &arm}, {"leg", &leg}, {"foot", &foot}}) {
    const HRESULT made = hooks->CreateFrame(name, slot);
    if (FAILED(made)) return made;
  }
  root->pFrameFirstChild = body;
  body->pFrameFirstChild = arm;
  arm->pFrameSibling = leg;
  leg->pFrameFirstChild = foot;
  for (D3DXFRAME* frame : {root, body, arm, leg, foot}) {
    const HRESULT added = AddCube(hooks, device, frame, nullptr, materials);
    if (FAILED(added)) return added;
  }
  return S_OK;
}

// An empty text model file, then the word after its header.
constexpr std::string_view kHeader = "xof 0303txt 0032\n// ";

std::string ModelFile(const char* word) { return std::string(kHeader) + word; }

HRESULT LoadByWord(const void* memory, uint32_t size, uint32_t, IDirect3DDevice9Ex* device,
                   ID3DXAllocateHierarchy* hooks, ID3DXLoadUserData*, D3DXFRAME** root,
                   ID3DXAnimationController** controller) {
  std::string_view word(static_cast<const char*>(memory), size);
  // The header is 20 characters, so a 24-byte file leaves the 4 of "tree". The minimum keeps a
  // shorter input from cutting more than there is, which would be undefined; the word is then
  // empty and gives the plain cube.
  word.remove_prefix(std::min(word.size(), kHeader.size()));
  *controller = nullptr;
  HRESULT result = hooks->CreateFrame("root", root);
  if (FAILED(result)) return result;
  if (word == "tree") return AddTree(hooks, device, *root);
  if (word == "skinned") {
    // The frame has the name SkinMovedByBone gives its bone, which ties the two together.
    result = hooks->CreateFrame("bone", &(*root)->pFrameFirstChild);
    if (FAILED(result)) return result;
    const ComPtr<ID3DXSkinInfo> skin = SkinMovedByBone(D3DFVF_XYZ | D3DFVF_NORMAL);
    return AddCube(hooks, device, *root, skin.get(), {Material(kRed), Material(kGreen)});
  }
  // Reached by "plain", "animated" and every word not handled above.
  result = AddCube(hooks, device, *root, nullptr, {Material(kRed), Material(kGreen), Material(kBlue)});
  if (FAILED(result) || word != "animated") return result;
  const auto set = model_test::MakeSet("walk", 1.0, "root");
  ComPtr<ID3DXAnimationController> made = model_test::MakeController({set.get()});
  // The caller gets a raw pointer and needs a reference of its own, since made gives up its
  // reference at the return.
  made->AddRef();
  *controller = made.get();
  return S_OK;
}

}  // namespace

std::atomic<int>& SkinApplications() {
  static std::atomic<int> count{0};
  return count;
}

void ModelInstanceTest::SetUp() {
  program_.write("mesh/plain.x", ModelFile("plain"));
  program_.write("mesh/other/plain.x", ModelFile("plain"));
  program_.write("mesh/anim.x", ModelFile("animated"));
  program_.write("mesh/skin.x", ModelFile("skinned"));
  program_.write("mesh/tree.x", ModelFile("tree"));
  SetProgramFolder(program_.path().wstring());
  previousLoader_ = ReplaceMeshHierarchyLoader(&LoadByWord);
  setup = nullptr;
  // The lambda captures nothing and reads the static setup at each call, so SetSetup works at any
  // time without installing anything again. With no behaviour set it answers S_OK and leaves the
  // record as it was.
  previousSetup_ = std::exchange(ModelLayerState().fieldMaterialSetup,
                                 [](CModel* model, D3DXFRAME* frame, D3DMesh* mesh, SModelSubset* subset,
                                    void* context) { return setup ? setup(model, frame, mesh, subset, context) : S_OK; });
  SkinApplications() = 0;
  ModelLayerState().globalClock = 0.0;
}

// Model objects go first and the base class last, because the cubes were made on the device that
// the base class holds.
void ModelInstanceTest::TearDown() {
  ShutdownModelObjects();
  ModelLayerState().fieldMaterialSetup = previousSetup_;
  ModelLayerState().globalClock = 0.0;
  // A behaviour may hold references to locals of the test body, which no longer exist here, so
  // none may be kept for the next test.
  setup = nullptr;
  ReplaceMeshHierarchyLoader(previousLoader_);
  SetProgramFolder(L"");
  HeadlessDeviceTest::TearDown();
}

// At 16 by 16 pixels a unit is 4 pixels, so a cube from -1 to 1 covers the middle 8. A failed
// assertion only returns from this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void ModelInstanceTest::OpenDevice(int width, int height) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(width, height));
  D3DXMATRIX view, projection;
  D3DXMatrixIdentity(&view);
  D3DXMatrixOrthoLH(&projection, 4.0f, 4.0f, -10.0f, 10.0f);
  D3D_SetTransform(D3DTS_VIEW, &view);
  D3D_SetTransform(D3DTS_PROJECTION, &projection);
  // The application's own copies of the planes have to agree with the projection above, because
  // culling reads them.
  g_D3DApplication->zNear = -10.0f;
  g_D3DApplication->zFar = 10.0f;
  device_->SetRenderState(D3DRS_LIGHTING, 1);
  device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_ZENABLE, 1);
}

// A failed load is reported but the model is still returned, and its object may then be null. The
// model lives only as long as the returned pointer and its copies.
std::shared_ptr<CModel> ModelInstanceTest::Loaded(const char* path, bool forceDuplicate, void* context) {
  std::shared_ptr<CModel> model = MakeModel();
  EXPECT_EQ(model->Load(path, 0, context, nullptr, forceDuplicate, D3DXMESH_SYSTEMMEM), S_OK) << path;
  return model;
}

}  // namespace instance_test
