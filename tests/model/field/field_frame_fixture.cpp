/*
 * Turns short text descriptions of boxes into models and draws them with simple materials, so that
 * a whole field frame can be checked pixel by pixel. SetUp puts LoadBox in place of the mesh
 * loader and SetupStandIn in the field material hook. Place writes a description to a file and
 * loads it, LoadBox shapes a cube from it, and SetupStandIn reads the draw group and mask back out
 * of the mesh name. During the frame DrawStandIn picks what to draw from the current pass bits and
 * that mask. TearDown puts the loader and the hook back.
 */
#include "tests/model/field/field_frame_fixture.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/extension/material_extend.h"
#include "model/field/field_shadow.h"
#include "model/instance/model_pass.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_mesh.h"
#include "model/skinning/skinning_pool.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "vlib/files/file_layer.h"

namespace field_test {
namespace {

// Place writes this in front of the description and LoadBox drops it by length alone, so both must
// use the same constant.
constexpr std::string_view kHeader = "xof 0303txt 0032\n// ";

// "box x0 y0 z0 x1 y1 z1 colour group mask": a box of those corners in two materials of one
// colour, its container named after the group and mask.
HRESULT LoadBox(const void* memory, uint32_t size, uint32_t, IDirect3DDevice9Ex* device, ID3DXAllocateHierarchy* hooks,
                ID3DXLoadUserData*, D3DXFRAME** root, ID3DXAnimationController** controller) {
  std::string_view text(static_cast<const char*>(memory), size);
  // A file shorter than the header leaves empty text, which then fails the parse below instead of
  // cutting past the end.
  text.remove_prefix(std::min(text.size(), kHeader.size()));
  std::istringstream words{std::string(text)};
  std::string kind;
  Box box;
  // The colour is written in hex without a prefix, the group and mask in decimal. Without the
  // switch back to decimal, a mask written as 8193 would be read as 0x8193.
  words >> kind >> box.min[0] >> box.min[1] >> box.min[2] >> box.max[0] >> box.max[1] >> box.max[2] >> std::hex >>
      box.colour >> std::dec >> box.group >> box.mask;
  // Reaching the end of the text on the last number does not count as failure; a missing or
  // malformed field does.
  if (!words) return E_FAIL;
  *controller = nullptr;
  HRESULT result = hooks->CreateFrame("root", root);
  if (FAILED(result)) return result;
  const ComPtr<ID3DXMesh> cube = model_test::MakeCubeMesh(device, D3DFVF_XYZ | D3DFVF_NORMAL);
  void* data = nullptr;
  cube->LockVertexBuffer(0, &data);
  const uint32_t stride = cube->GetNumBytesPerVertex();
  for (uint32_t i = 0; i < cube->GetNumVertices(); ++i) {
    float* position = reinterpret_cast<float*>(static_cast<uint8_t*>(data) + size_t{i} * stride);
    for (int axis = 0; axis < 3; ++axis) {
      // Scales about the centre, so -1 lands on min and +1 on max: for -0.5 to 0 the half size is
      // 0.25 and the centre -0.25. The normals stay as they are, because stretching along the axes
      // does not turn the cube's faces.
      const float half = (box.max[axis] - box.min[axis]) * 0.5f;
      position[axis] = (box.max[axis] + box.min[axis]) * 0.5f + position[axis] * half;
    }
  }
  cube->UnlockVertexBuffer();
  const D3DXMESHDATA mesh{D3DXMESHTYPE_MESH, cube.get()};
  const D3DXMATERIAL materials[] = {model_test::Material(box.colour), model_test::Material(box.colour)};
  // The name is the only way the group and mask reach SetupStandIn.
  const std::string name = std::to_string(box.group) + " " + std::to_string(box.mask);
  return hooks->CreateMeshContainer(name.c_str(), &mesh, materials, nullptr, 2, nullptr, nullptr,
                                    &(*root)->pMeshContainer);
}

ID3DXEffect* ShadowEffect() {
  SFieldShadow* shadow = FieldRenderState().shadow;
  return shadow != nullptr && shadow->effect != nullptr ? shadow->effect->effect.get() : nullptr;
}

// Water shows the reflection target where the screen position of each pixel falls in it: the
// camera-space position through the projection and onto the target, divided by w.
void DrawWater(D3DMesh* mesh, uint32_t material) {
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  // Takes clip space to texture space: u = 0.5x + 0.5w, v = -0.5y + 0.5w, and w in the third
  // place, which is the one the projected three-component lookup divides by. The left edge, x =
  // -w, gives u = 0, and the top, y = w, gives v = 0.
  const D3DXMATRIX screen(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f,
                          0.0f);
  D3DXMATRIX transform;
  D3DXMatrixMultiply(&transform, &g_D3DApplication->projection, &screen);
  device->SetTransform(D3DTS_TEXTURE0, &transform);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
  // Takes the texture alone; modulating would multiply the reflection by the box's colour, and a
  // black water box would stay black.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTexture(0, FieldRenderState().reflect_target->texture.get());
  mesh->MeshData.pMesh->DrawSubset(material);
  // Stage and sampler states outlast the draw, so they return to the defaults for the boxes drawn
  // next, and the reflection texture is unbound before it can become a render target again.
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

// What the field material drawing does for these boxes.
int DrawStandIn(CModel*, D3DXFRAME*, D3DMesh* mesh, SModelSubset* subset, void*) {
  const SFieldRenderState& state = FieldRenderState();
  ID3DXMesh* body = mesh->MeshData.pMesh;
  if (state.pass & (field_pass::kShadowCast | field_pass::kShadowReceive)) {
    const bool casting = (state.pass & field_pass::kShadowCast) != 0;
    // A subset without the bit for this pass is skipped, yet still answers 1 like every other path
    // here.
    if (!(subset->passMask & (casting ? kMaterialCaster : kMaterialReceiver))) return 1;
    ID3DXEffect* effect = ShadowEffect();
    effect->SetTexture("SceneTex", nullptr);
    state.shadow->SetObjectMatrices(casting, !casting);
    // A strength of 0.7 leaves 0.3 of the light, so shadowed white ground comes out near 77 of
    // 255.
    if (!casting) effect->SetFloat("LightAmbient", 1.0f - state.shadow->strength);
    // Parameters changed inside a running effect pass reach the device only through this call.
    effect->CommitChanges();
    body->DrawSubset(subset->index);
    return 1;
  }
  if (subset->passMask & kWaterMask) {
    // In the reflection pass water would sample the very target being filled.
    if (!(state.pass & (field_pass::kReflection | field_pass::kUnderwater))) DrawWater(mesh, subset->index);
    return 1;
  }
  DrawSubsetWithMaterial(mesh, subset->index);
  return 1;
}

HRESULT SetupStandIn(CModel*, D3DXFRAME*, D3DMesh* mesh, SModelSubset* subset, void*) {
  // These values, equal to the defaults of Box, stand if the name does not parse.
  int group = 1;
  unsigned mask = 1;
  std::sscanf(mesh->Name, "%d %u", &group, &mask);
  subset->group = group;
  subset->passMask = mask;
  subset->draw = &DrawStandIn;
  subset->owned = std::make_unique<SFieldMaterialExtend>();
  return S_OK;
}

}  // namespace

void FieldFrameTest::SetUp() {
  FieldRenderTest::SetUp();
  previous_loader_ = ReplaceMeshHierarchyLoader(&LoadBox);
  ModelLayerState().fieldMaterialSetup = &SetupStandIn;
}

void FieldFrameTest::TearDown() {
  // The map and the models go before the shared model objects are shut down, and the base fixture
  // is torn down last, mirroring SetUp.
  if (map_ != nullptr) map_->Release();
  map_ = nullptr;
  models_.clear();
  ModelLayerState().fieldMaterialSetup = nullptr;
  ReleaseFieldRenderResources();
  ShutdownModelObjects();
  UpdateModelSublayerRanges();
  ReplaceMeshHierarchyLoader(previous_loader_);
  FieldRenderTest::TearDown();
}

void FieldFrameTest::OpenDevice(int size, D3DFORMAT depth, const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
  // A failure here leaves only this function, so callers wrap OpenDevice in the same macro.
  ASSERT_NO_FATAL_FAILURE(CreateDevice(size, size, depth));
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3D_SetPerspective(D3DX_PI / 3.0f, 1.0f, 0.5f, 200.0f);
  D3D_SetView(&eye, &at, &up);
  // Runs after the projection and view are set, so that Project works with this camera.
  D3D_UpdateScreenTransform();
  device_->SetRenderState(D3DRS_LIGHTING, 1);
  // Full white ambient shows each material's colour unchanged without any light, which lets tests
  // compare pixels exactly.
  device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  device_->BeginScene();
}

// The returned pointer is borrowed: models_ keeps the model alive until TearDown. A white ground
// from (-6, -0.5, -6) to (6, 0, 6) with mask 0x2001 is written as "box -6 -0.5 -6 6 0 6 FFFFFFFF 1
// 8193".
CModel* FieldFrameTest::Place(const std::string& name, const Box& box) {
  char text[256];
  std::snprintf(text, sizeof text, "box %g %g %g %g %g %g %08X %d %u", box.min[0], box.min[1], box.min[2], box.max[0],
                box.max[1], box.max[2], box.colour, box.group, box.mask);
  folder_.write("mesh/map/" + name + ".x", std::string(kHeader) + text);
  std::shared_ptr<CModel> model = MakeModel();
  const std::string path = "mesh\\map\\" + name + ".x";
  EXPECT_EQ(model->Load(path.c_str(), 0, nullptr, nullptr, false, D3DXMESH_MANAGED), S_OK) << name;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  model->SetTransform(identity);
  models_.push_back(model);
  return model.get();
}

void FieldFrameTest::MakeFieldMap(CModel* model) {
  map_ = CFieldMap::Create();
  ASSERT_NE(map_, nullptr);
  // Gives the map a reference of its own, beside the one held in models_.
  model->AddRef();
  map_->model = model;
}

uint32_t FieldFrameTest::Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

void FieldFrameTest::Project(const D3DXVECTOR3& point, int* x, int* y) {
  D3DXVECTOR3 screen;
  // Includes the divide by w; the result is then rounded to the nearest pixel and not clamped, so
  // points outside the view give coordinates outside the back buffer.
  D3DXVec3TransformCoord(&screen, &point, &g_D3DApplication->worldToScreen);
  *x = static_cast<int>(screen.x + 0.5f);
  *y = static_cast<int>(screen.y + 0.5f);
}

}  // namespace field_test
