// Headless frames of the sample stage's floor tile loaded as a field map and drawn through the
// pass drawing with the field material callbacks: lit and fogged by the field material effect,
// "@fog_disable" keeping fog off, and see-through fading of a tile that hides the focus point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "model/field/draw_models.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/field/field_shader.h"
#include "model/instance/model.h"
#include "model/instance/model_pass.h"
#include "model/object/d3d_mesh.h"
#include "model/object/vertex_declaration_elements.h"
#include "tests/model/field/field_material_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace field_test {
namespace {

struct ReleaseFrameMap {
  void operator()(CFieldMap* map) const { map->Release(); }
};

struct FrameRgb {
  int r, g, b;
};

FrameRgb Split(uint32_t argb) {
  return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class FieldMaterialFrame : public FieldMaterialTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldMaterialTest::SetUp());
    D3D_SetPerspective(0.8f, 1.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 eye(0.0f, 10.0f, 0.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    D3D_SetView(&eye, &at, &up);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 1.0f, 100.0f);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, -1.0f, 0.0f};
    device_->SetLight(0, &light);
    device_->LightEnable(0, 1);
    device_->SetRenderState(D3DRS_LIGHTING, 1);
    device_->SetRenderState(D3DRS_AMBIENT, 0);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000u);
    device_->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
    device_->SetRenderState(D3DRS_FOGEND, FloatBits(20.0f));
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  }
  void TearDown() override {
    map_.reset();
    FieldMaterialTest::TearDown();
  }

  void LoadFloor(CXFileExtend* extend) {
    map_.reset(CFieldMap::Create());
    ASSERT_NE(map_->Load(PartPath("05a").c_str(), extend, nullptr, nullptr, false, D3DXMESH_MANAGED), nullptr);
    // The first field map starts the render state afresh, so the effect comes after it.
    FieldRenderState().shader = CreateFieldShader();
    ASSERT_NE(FieldRenderState().shader, nullptr);
  }

  // A frame drawn through the pass drawing with fog on or off.
  void DrawFrame(bool fog, uint32_t pass = 0) {
    device_->SetRenderState(D3DRS_FOGENABLE, fog ? 1 : 0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040u, 1.0f, 0);
    device_->BeginScene();
    DrawModels(map_.get(), 0.0);
    FieldRenderState().pass = pass;
    for (int32_t group = 0; group < kModelDrawGroups; ++group) DrawModelsPass(group, kEverySublayer, ~0u, nullptr);
    device_->EndScene();
  }

  // The centre of such a frame.
  FrameRgb Centre(bool fog, uint32_t pass = 0) {
    DrawFrame(fog, pass);
    return Split(test_support::BackBufferPixel(device_, 32, 32));
  }

  void ExpectLitAndFogged();

  std::unique_ptr<CFieldMap, ReleaseFrameMap> map_;
};

TEST_F(FieldMaterialFrame, FloorTileIsLitAndFoggedWithAndWithoutTheFieldShader) {
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(PartPath("05a").c_str());
  ASSERT_NO_FATAL_FAILURE(LoadFloor(extend.get()));
  for (const bool shader : {true, false}) {
    SCOPED_TRACE(shader ? "field shader" : "fixed function");
    if (!shader) DestroyFieldShader(std::exchange(FieldRenderState().shader, nullptr));
    device_->LightEnable(0, 1);
    ExpectLitAndFogged();
  }
}

void FieldMaterialFrame::ExpectLitAndFogged() {
  const FrameRgb lit = Centre(false);
  EXPECT_GT(lit.r + lit.g + lit.b, 120) << lit.r << " " << lit.g << " " << lit.b;
  // The eye is 10 above the tile, halfway into fog from 0 to 20: halfway to red.
  const FrameRgb fogged = Centre(true);
  EXPECT_NEAR(fogged.r, (lit.r + 255) / 2, 6);
  EXPECT_NEAR(fogged.g, lit.g / 2, 6);
  EXPECT_NEAR(fogged.b, lit.b / 2, 6);
  // Without its light the tile shows only what no light gives.
  device_->LightEnable(0, 0);
  const FrameRgb dark = Centre(false);
  EXPECT_LT(dark.r + dark.g + dark.b, (lit.r + lit.g + lit.b) / 4);
  // The fog and lighting switches are put back after the subset.
  EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
}

// The field shader keeps what it derived from the world, view and lights between subsets; a
// change of any of them between frames must show as a shader made afresh would draw it.
TEST_F(FieldMaterialFrame, FieldShaderFollowsWorldViewAndLightChangesBetweenFrames) {
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(PartPath("05a").c_str());
  ASSERT_NO_FATAL_FAILURE(LoadFloor(extend.get()));
  const auto frame = [&] {
    DrawFrame(true);
    return test_support::BackBufferPixels(device_);
  };
  const auto turnLight = [&](D3DVECTOR direction, D3DCOLORVALUE diffuse) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = diffuse;
    light.Direction = direction;
    device_->SetLight(0, &light);
  };
  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"light direction", [&] { turnLight({0.6f, -0.8f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}); }},
      {"light colour", [&] { turnLight({0.6f, -0.8f, 0.0f}, {1.0f, 0.3f, 0.2f, 1.0f}); }},
      {"second light",
       [&] {
         D3DLIGHT9 light{};
         light.Type = D3DLIGHT_POINT;
         light.Diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
         light.Position = {0.0f, 3.0f, 0.0f};
         light.Range = 50.0f;
         light.Attenuation0 = 1.0f;
         device_->SetLight(1, &light);
         device_->LightEnable(1, 1);
       }},
      // Switched without being set again: the switch alone must be seen.
      {"first light off", [&] { device_->LightEnable(0, 0); }},
      {"first light on again", [&] { device_->LightEnable(0, 1); }},
      {"world",
       [&] {
         D3DXMATRIX turned;
         D3DXMatrixRotationY(&turned, 0.7f);
         map_->model->SetTransform(turned);
       }},
      {"view",
       [&] {
         D3DXMATRIX view;
         const D3DXVECTOR3 eye(0.0f, 14.0f, 1.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
         D3DXMatrixLookAtLH(&view, &eye, &at, &up);
         device_->SetTransform(D3DTS_VIEW, &view);
       }},
      {"lighting off", [&] { device_->SetRenderState(D3DRS_LIGHTING, 0); }},
      // The first world was kept under the first view and lights, which no longer hold.
      {"first world again",
       [&] {
         D3DXMATRIX identity;
         D3DXMatrixIdentity(&identity);
         map_->model->SetTransform(identity);
       }},
  };
  std::vector<uint32_t> before = frame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    const std::vector<uint32_t> kept = frame();
    EXPECT_NE(kept, before);
    DestroyFieldShader(std::exchange(FieldRenderState().shader, CreateFieldShader()));
    ASSERT_NE(FieldRenderState().shader, nullptr);
    EXPECT_EQ(frame(), kept);
    before = kept;
  }
}

// A field shader gives the effect only the values that differ from those it gave last; another
// shader on the same effect (the effect is shared by name) may have given others since, which
// the first must give again when it draws next.
TEST_F(FieldMaterialFrame, TwoFieldShadersOnOneEffectDrawInTurnAsEachAloneWould) {
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(PartPath("05a").c_str());
  ASSERT_NO_FATAL_FAILURE(LoadFloor(extend.get()));
  std::unique_ptr<SFieldShader, void (*)(SFieldShader*)> other(CreateFieldShader(), &DestroyFieldShader);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->effect, FieldRenderState().shader->effect);
  SFieldShader* first = FieldRenderState().shader;
  const auto frame = [&](SFieldShader* shader, float turn) {
    D3DXMATRIX world;
    D3DXMatrixRotationY(&world, turn);
    map_->model->SetTransform(world);
    FieldRenderState().shader = shader;
    DrawFrame(true);
    FieldRenderState().shader = first;
    return test_support::BackBufferPixels(device_);
  };
  const std::vector<uint32_t> straight = frame(first, 0.0f);
  const std::vector<uint32_t> turned = frame(other.get(), 0.7f);
  EXPECT_NE(turned, straight);
  EXPECT_EQ(frame(first, 0.0f), straight);
  EXPECT_EQ(frame(other.get(), 0.7f), turned);
  EXPECT_EQ(frame(first, 0.7f), turned);
}

// A stage's pieces, each of its own world, are drawn once a frame among a few worlds seen only
// once (moving models): every piece must stay kept frame after frame, and a world not kept must
// come back with nothing derived.
TEST(FieldShaderPieces, AStagesPiecesStayKeptWhileWorldsSeenOnceComeAndGo) {
  SFieldShaderObjectSpace space;
  const auto world = [](int piece, float shift) {
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, static_cast<float>(piece % 40) * 2.0f + shift, 0.0f,
                          static_cast<float>(piece / 40) * 2.0f);
    return matrix;
  };
  constexpr int kStagePieces = 800;
  std::vector<const SFieldShaderObjectSpace::Piece*> kept(kStagePieces);
  int moving = 0;
  for (int frame = 0; frame < 30; ++frame) {
    for (int piece = 0; piece < kStagePieces; ++piece) {
      SFieldShaderObjectSpace::Piece& found = FindFieldShaderPiece(space, world(piece, 0.0f));
      if (frame == 0) {
        EXPECT_EQ(found.viewGeneration, 0u);
        EXPECT_EQ(found.lightGeneration, 0u);
        found.viewGeneration = found.lightGeneration = 1;
        kept[piece] = &found;
      } else {
        ASSERT_EQ(&found, kept[piece]) << "piece " << piece << " lost in frame " << frame;
        EXPECT_EQ(found.viewGeneration, 1u);
      }
      if (piece % 100 == 0) {
        SFieldShaderObjectSpace::Piece& passing = FindFieldShaderPiece(space, world(++moving, 0.5f));
        EXPECT_EQ(passing.viewGeneration, 0u);
        EXPECT_EQ(passing.lightGeneration, 0u);
        passing.viewGeneration = passing.lightGeneration = 7;
      }
    }
  }
  // A world one bit away from a kept one is a world of its own.
  D3DXMATRIX nudged = world(3, 0.0f);
  nudged._41 = std::nextafter(nudged._41, 100.0f);
  EXPECT_EQ(FindFieldShaderPiece(space, nudged).viewGeneration, 0u);
}

TEST_F(FieldMaterialFrame, FogDisabledSubsetIsNotFoggedAndFogIsPutBack) {
  CXFileExtend extend;
  SMaterialExtendEntry entry(kExtendTextureBlock);
  entry.name = "smp01_floor.png";
  entry.flags = kMaterialDefaultFlags | kMaterialFogDisable;
  extend.entries.push_back(entry);
  ASSERT_NO_FATAL_FAILURE(LoadFloor(&extend));
  const FrameRgb clear = Centre(false);
  const FrameRgb fogged = Centre(true);
  EXPECT_EQ(fogged.r, clear.r);
  EXPECT_EQ(fogged.g, clear.g);
  EXPECT_EQ(fogged.b, clear.b);
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 1u);
}

TEST_F(FieldMaterialFrame, EachPassDrawsOnlyTheSubsetsItTakes) {
  constexpr uint32_t kReflection = field_pass::kReflection;
  constexpr uint32_t kUnderwater = field_pass::kUnderwater;
  constexpr uint32_t kCast = field_pass::kShadowCast;
  constexpr uint32_t kReceive = field_pass::kShadowReceive;
  const struct {
    uint32_t flags;
    uint32_t pass;
    bool drawn;
  } cases[] = {
      {kMaterialSolid | kMaterialNotReflected, 0, true},
      {kMaterialSolid | kMaterialNotReflected, kReflection, false},
      {kMaterialSolid | kMaterialReflectionOnly, 0, false},
      {kMaterialSolid | kMaterialReflectionOnly, kReflection, true},
      {kMaterialSolid | kMaterialReflect, 0, true},
      {kMaterialSolid | kMaterialReflect, kReflection, false},
      {kMaterialSolid | kMaterialReflect, kUnderwater, false},
      {kMaterialSolid | kMaterialWater | kMaterialWaterUnderside, kUnderwater, false},
      {kMaterialSolid, kUnderwater, true},
      {kMaterialSolid | kMaterialReceiver, kCast, false},
      {kMaterialSolid | kMaterialCaster, kCast, true},
      {kMaterialSolid | kMaterialCaster, kReceive, false},
      {kMaterialSolid | kMaterialReceiver, kReceive, true},
  };
  for (const auto& c : cases) {
    map_.reset();
    ReleaseModels();
    CXFileExtend extend;
    SMaterialExtendEntry entry(kExtendTextureBlock);
    entry.name = "smp01_floor.png";
    entry.flags = c.flags;
    extend.entries.push_back(entry);
    ASSERT_NO_FATAL_FAILURE(LoadFloor(&extend));
    const FrameRgb centre = Centre(false, c.pass);
    const bool drawn = centre.r != 0x40 || centre.g != 0x40 || centre.b != 0x40;
    EXPECT_EQ(drawn, c.drawn) << std::hex << c.flags << " in pass " << c.pass;
  }
}

TEST_F(FieldMaterialFrame, NormalMapIsLoadedOnTheFirstDrawDroppedWhenMissingAndReleasedWithoutBump) {
  const struct {
    const char* file;
    bool bump;
    bool loaded;
    int32_t technique;
  } cases[] = {
      {"smp01_floor.png", true, true, 2},
      {"missing.png", true, false, 0},
      {"smp01_floor.png", false, false, 0},
  };
  for (const auto& c : cases) {
    map_.reset();
    ReleaseModels();
    settings_.bump = c.bump;
    CXFileExtend extend;
    SMaterialExtendEntry entry(kExtendTextureBlock);
    entry.name = "smp01_floor.png";
    entry.flags = kMaterialSolid | kMaterialNormalMap;
    entry.common.normal_map_file = c.file;
    extend.entries.push_back(entry);
    ASSERT_NO_FATAL_FAILURE(LoadFloor(&extend));
    SModelSubset* subset = FirstSubset(map_->model);
    ASSERT_NE(subset, nullptr);
    const auto* e = dynamic_cast<const SFieldMaterialExtend*>(subset->owned.get());
    ASSERT_NE(e, nullptr);
    testing::internal::CaptureStderr();
    const FrameRgb centre = Centre(false);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(centre.r + centre.g + centre.b, 3 * 0x40) << c.file << c.bump;
    EXPECT_EQ(e->normal_map != nullptr, c.loaded) << c.file << c.bump;
    EXPECT_EQ(FieldRenderState().shader->technique, c.technique) << c.file << c.bump;
    // Only a normal map that cannot be had takes the option away.
    EXPECT_EQ((subset->passMask & kMaterialNormalMap) != 0, c.loaded || !c.bump) << c.file << c.bump;
  }
}

TEST_F(FieldMaterialFrame, TileHidingTheFocusFadesToItsLowestInThreeTenthsAndBack) {
  CXFileExtend extend;
  SMaterialExtendEntry entry(kExtendTextureBlock);
  entry.name = "smp01_floor.png";
  entry.flags = kMaterialTrans | kMaterialReceiver;
  extend.entries.push_back(entry);
  ASSERT_NO_FATAL_FAILURE(LoadFloor(&extend));
  CModel* model = map_->model;
  SModelSubset* subset = FirstSubset(model);
  ASSERT_NE(subset, nullptr);
  auto* e = dynamic_cast<SFieldMaterialExtend*>(subset->owned.get());
  ASSERT_NE(e, nullptr);

  FieldRenderState().focus_point = D3DXVECTOR3(0.0f, -5.0f, 0.0f);
  for (int i = 0; i < 3; ++i) DrawModels(map_.get(), 0.1);
  EXPECT_NEAR(e->trans_current_alpha, 0.4f, 1e-6f);
  EXPECT_EQ(subset->group, kBlendAlpha);
  ID3DXMesh* mesh = Container(model)->ColourMesh();
  const int32_t colour = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
  ASSERT_GE(colour, 0);
  void* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), S_OK);
  uint32_t first;
  std::memcpy(&first, static_cast<uint8_t*>(data) + subset->vertices[0] * mesh->GetNumBytesPerVertex() + colour,
              sizeof first);
  mesh->UnlockVertexBuffer();
  EXPECT_EQ(first >> 24, static_cast<uint32_t>(e->trans_current_alpha * 255.0f));

  // A faded tile still draws (blended) without touching the states it does not own.
  const FrameRgb faded = Centre(false);
  EXPECT_GT(faded.r + faded.g + faded.b, 0);

  FieldRenderState().focus_point = D3DXVECTOR3(0.0f, 5.0f, 0.0f);
  for (int i = 0; i < 3; ++i) DrawModels(map_.get(), 0.1);
  EXPECT_EQ(e->trans_current_alpha, 1.0f);
  EXPECT_EQ(subset->group, e->group);
}

}  // namespace
}  // namespace field_test
