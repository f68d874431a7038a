// Field frames over boxes: the hook's stages and its stop, the reflection on water the right
// way up, a caster darkening a receiver, glare around a bright quad, the ground-plane background
// below the horizon only, and a depth buffer without stencil.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/draw_field.h"
#include "model/field/draw_models.h"
#include "model/field/field_map.h"
#include "model/field/field_shadow.h"
#include "tests/model/field/field_frame_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace field_test {
namespace {

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

// Answers 0 at the `stop_count`-th call of stage `stop_at`.
struct HookLog {
  static inline std::vector<int> stages;
  static inline std::vector<uint32_t> passes;
  static inline int stop_at = -1;
  static inline int stop_count = 1;
  static int Hook(int stage, uint32_t pass, CFieldMap*) {
    stages.push_back(stage);
    passes.push_back(pass);
    return stage == stop_at && std::count(stages.begin(), stages.end(), stage) == stop_count ? 0 : 1;
  }
};

class DrawFieldTest : public FieldFrameTest {
 protected:
  void SetUp() override {
    FieldFrameTest::SetUp();
    HookLog::stages.clear();
    HookLog::passes.clear();
    HookLog::stop_at = -1;
    HookLog::stop_count = 1;
  }

  // A setting that draws plainly: no glare, no shadows, a dark blue background.
  static SFieldSetting Plain() {
    SFieldSetting setting;
    setting.bg_color = 0xFF000040;
    return setting;
  }

  // A "@clip" box over the left half and a "@poket" box over everything behind it.
  void PlacePoket() {
    Place("mark", Box{{-3, -3, 1}, {0, 3, 1.5f}, kBlack, 1, 0x4});
    Place("poket", Box{{-3, -3, 0}, {3, 3, 0.5f}, kRed, 1, 0x2});
    FieldRenderState().features |= field_feature::kPoket | field_feature::kClip;
  }

  // A white receiving ground (the field map's model) and a red casting block over it, lit from
  // `direction`; the setting asks for shadows of strength 0.7.
  SFieldSetting PlaceShadowScene(const D3DVECTOR& direction) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = direction;
    device_->SetLight(0, &light);
    MakeFieldMap(Place("ground", Box{{-6, -0.5f, -6}, {6, 0, 6}, kWhite, 1, 0x1 | 0x2000}));
    Place("block", Box{{-1, 2, -1}, {1, 2.5f, 1}, kRed, 1, 0x1 | 0x1000});
    FieldRenderState().features |= field_feature::kShadows;
    SFieldSetting setting = Plain();
    setting.shadow_map_value1 = 0.7f;
    setting.shadow_map_value2 = 0.001f;
    return setting;
  }

  void Frame(const SFieldSetting& setting) {
    DrawModels(nullptr, 0.0);
    DrawField(nullptr, &setting, nullptr, nullptr);
  }
};

TEST_F(DrawFieldTest, HookSeesEveryStageInOrderAndAStopAtTheStartLeavesOnlyTheBackground) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 0, -5}, {0, 0, 0}));
  Place("wall", Box{{-1, -1, 0}, {1, 1, 0.5f}, kRed});
  FieldRenderState().hook = &HookLog::Hook;
  const SFieldSetting setting = Plain();

  Frame(setting);
  EXPECT_EQ(HookLog::stages, (std::vector<int>{32, 1, 5, 8, 12, 6, 14, 9, 10, 13, 11, 15}));
  EXPECT_EQ(Pixel(32, 32), kRed);
  EXPECT_EQ(Pixel(1, 1), 0xFF000040u);

  HookLog::stages.clear();
  HookLog::stop_at = 32;
  Frame(setting);
  EXPECT_EQ(HookLog::stages, (std::vector<int>{32, 15}));
  EXPECT_EQ(Pixel(32, 32), 0xFF000040u);
}

TEST_F(DrawFieldTest, WithoutSettingsNothingIsPreparedOrCleared) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 0, -5}, {0, 0, 0}));
  Place("wall", Box{{-1, -1, 0}, {1, 1, 0.5f}, kRed});
  FieldRenderState().features |= field_feature::kGlare | field_feature::kReflect;
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF123456, 1.0f, 0);
  DrawModels(nullptr, 0.0);
  DrawField(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FieldRenderState().reflect_target, nullptr);
  EXPECT_EQ(FieldRenderState().scene_target, nullptr);
  EXPECT_EQ(Pixel(32, 32), kRed);
  EXPECT_EQ(Pixel(1, 1), 0xFF123456u);
}

TEST_F(DrawFieldTest, HookStoppingInsideTheCasterPassStillEndsInTheDestination) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 6, -6}, {0, 0, 0}));
  const SFieldSetting setting = PlaceShadowScene({0.0f, -1.0f, 0.2f});
  FieldRenderState().hook = &HookLog::Hook;
  ComPtr<IDirect3DSurface9> depth_before;
  device_->GetDepthStencilSurface(depth_before.put());
  // The second stage-1 call comes inside the caster pass, drawing into the shadow map.
  HookLog::stop_at = 1;
  HookLog::stop_count = 2;
  Frame(setting);
  ASSERT_NE(FieldRenderState().shadow, nullptr);
  EXPECT_EQ(HookLog::stages, (std::vector<int>{32, 1, 1, 15}));
  EXPECT_EQ(HookLog::passes[2], field_pass::kShadowCast);

  // The frame's own depth surface, states and no effect left running.
  ComPtr<IDirect3DSurface9> depth_after;
  device_->GetDepthStencilSurface(depth_after.put());
  EXPECT_EQ(depth_after.get(), depth_before.get());
  EXPECT_EQ(g_ActiveEffect, nullptr);
  EXPECT_EQ(FieldRenderState().pass & field_pass::kShadowCast, 0u);
  EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(Pixel(1, 1), 0xFF000040u);
}

TEST_F(DrawFieldTest, WaterShowsThePillarMirroredTheRightWayUp) {
  const D3DXVECTOR3 eye(0, 3, -10);
  ASSERT_NO_FATAL_FAILURE(OpenDevice(128, D3DFMT_D16, eye, {0, 0.5f, 0}));
  Place("bottom", Box{{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, kBlue});
  Place("top", Box{{-0.5f, 1, -0.5f}, {0.5f, 2, 0.5f}, kRed});
  Place("water", Box{{-6, -0.1f, -6}, {6, 0, 6}, kBlack, 1, 0x1 | kWaterMask});
  SFieldRenderState& state = FieldRenderState();
  state.features |= field_feature::kReflect;
  state.water_normal = D3DXVECTOR3(0, 1, 0);
  state.water_plane = D3DXPLANE(0, 1, 0, 0);
  Frame(Plain());
  ASSERT_NE(state.reflect_target, nullptr);

  // The mirror images of a point low on the pillar and of one high on it.
  int x = 0, low_y = 0, high_y = 0;
  Project({0, -0.5f, 0}, &x, &low_y);
  Project({0, -1.5f, 0}, &x, &high_y);
  ASSERT_GT(high_y, low_y);
  ASSERT_LT(high_y, 128);
  EXPECT_EQ(Pixel(x, low_y), kBlue);
  EXPECT_EQ(Pixel(x, high_y), kRed);
  // Beside the pillar the water shows the cleared reflection.
  EXPECT_EQ(Pixel(8, high_y), 0xFF000040u);
  // The view itself is restored after the mirrored one.
  Project({0, 1.5f, 0}, &x, &high_y);
  EXPECT_EQ(Pixel(x, high_y), kRed);
}

TEST_F(DrawFieldTest, ACasterDarkensTheReceiverBelowIt) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(128, D3DFMT_D16, {0, 8, -8}, {0, 0, 0}));
  const SFieldSetting setting = PlaceShadowScene({0.0f, -1.0f, 0.0f});
  Frame(setting);
  ASSERT_NE(FieldRenderState().shadow, nullptr);

  // The ground straight below the block, seen in front of it, and ground far from it.
  int sx = 0, sy = 0;
  Project({0, 0, 0}, &sx, &sy);
  int bx = 0, by = 0;
  Project({-1.0f, 2.0f, -1.0f}, &bx, &by);
  ASSERT_GT(sy, by) << "the shadowed ground must show below the block";
  const uint32_t shaded = Pixel(sx, sy);
  int fx = 0, fy = 0;
  Project({4, 0, -3}, &fx, &fy);
  EXPECT_EQ(Pixel(fx, fy), kWhite);
  EXPECT_NEAR(Red(shaded), 77, 6);
  EXPECT_EQ(Red(shaded), Green(shaded));
  EXPECT_EQ(Red(shaded), Blue(shaded));
}

TEST_F(DrawFieldTest, ReceiversAreDarkenedOnExactlyThePixelsTheyFirstCovered) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0.3f, 1.2f, -7}, {0, 0, 0}));
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0.0f, -1.0f, 0.0f};
  device_->SetLight(0, &light);
  Place("ground", Box{{-2.3f, -0.5f, -2.1f}, {2.2f, 0, 2.4f}, kWhite, 1, 0x1 | 0x2000});
  // The field's own model, a receiver too, so that the light's fit reaches up to it.
  MakeFieldMap(Place("roof", Box{{-8, 2, -8}, {8, 2.5f, 8}, kRed, 1, 0x1 | 0x1000 | 0x2000}));
  FieldRenderState().features |= field_feature::kShadows;
  SFieldSetting setting = Plain();
  setting.shadow_map_value1 = 0.7f;
  setting.shadow_map_value2 = 0.001f;
  Frame(setting);

  // The ground is wholly in the roof's shadow: every grey pixel is shadowed ground, none
  // left half-done at the ground's edges.
  int shaded = 0;
  for (uint32_t pixel : test_support::OpaqueBackBufferPixels(device_)) {
    if (Green(pixel) == 0) continue;  // background and roof
    ++shaded;
    EXPECT_NEAR(Red(pixel), 77, 2) << std::hex << pixel;
  }
  EXPECT_GT(shaded, 100);
}

TEST_F(DrawFieldTest, GlareBrightensAroundABrightQuadOnly) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 0, -5}, {0, 0, 0}));
  Place("lamp", Box{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.5f}, kWhite});
  SFieldSetting setting = Plain();
  setting.bg_color = kBlack;
  setting.glare_count1 = 1;
  setting.glare_count2 = 2;
  setting.glare_value1 = 1.0f;
  setting.glare_value3 = 0.5f;
  FieldRenderState().features |= field_feature::kGlare;
  Frame(setting);
  ASSERT_NE(FieldRenderState().scene_target, nullptr);
  ASSERT_NE(FieldRenderState().glare_target, nullptr);

  int x = 0, y = 0;
  Project({0, 0, 0}, &x, &y);
  int edge_x = 0, edge_y = 0;
  Project({0.5f, 0, 0}, &edge_x, &edge_y);
  // The quad itself is the scene at 85 % with glare added on top.
  EXPECT_GE(Red(Pixel(x, y)), 0xD9);
  // Just beside it the enlarged copies have spread light; the far corner stays dark.
  EXPECT_GT(Red(Pixel(edge_x + 1, y)), 0);
  EXPECT_EQ(Pixel(0, 0), kBlack);
}

TEST_F(DrawFieldTest, GlareOfNoStrengthCopiesTheScenePixelForPixelAt85Percent) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 0, -5}, {0, 0, 0}));
  Place("lamp", Box{{-0.5f, -0.7f, 0}, {0.9f, 0.5f, 0.5f}, kWhite});
  SFieldSetting setting = Plain();
  setting.bg_color = 0xFF406080;
  Frame(setting);
  const std::vector<uint32_t> plain = test_support::OpaqueBackBufferPixels(device_);

  setting.glare_count1 = 1;
  setting.glare_count2 = 2;
  setting.glare_value3 = 0.5f;
  FieldRenderState().features |= field_feature::kGlare;
  Frame(setting);
  ASSERT_NE(FieldRenderState().glare_target, nullptr);
  const std::vector<uint32_t> glared = test_support::OpaqueBackBufferPixels(device_);
  ASSERT_EQ(plain.size(), glared.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int expected = static_cast<int>(((plain[i] >> shift) & 0xFF) * 0xD9 + 127) / 255;
      ASSERT_NEAR(static_cast<int>((glared[i] >> shift) & 0xFF), expected, 1) << "pixel " << i % 64 << ", " << i / 64;
    }
  }
}

TEST_F(DrawFieldTest, FourGlareRingsStreakAlongTheDiagonalsOnly) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 0, -5}, {0, 0, 0}));
  Place("lamp", Box{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.5f}, kWhite});
  SFieldSetting setting = Plain();
  setting.bg_color = kBlack;
  setting.glare_count1 = 4;
  setting.glare_count2 = 1;
  setting.glare_value1 = 1.0f;
  setting.glare_value3 = 0.5f;
  FieldRenderState().features |= field_feature::kGlare;
  Frame(setting);

  // Each ring moves one corner of the whole picture out by 32 pixels, so the lamp's copies
  // sit 16 pixels off along the four diagonals.
  for (const auto& [dx, dy] : {std::pair{14, 14}, std::pair{-14, 14}, std::pair{14, -14}, std::pair{-14, -14}}) {
    EXPECT_GT(Red(Pixel(32 + dx, 32 + dy)), 0) << dx << " " << dy;
  }
  for (const auto& [dx, dy] : {std::pair{14, 0}, std::pair{-14, 0}, std::pair{0, 14}, std::pair{0, -14}}) {
    EXPECT_EQ(Red(Pixel(32 + dx, 32 + dy)), 0) << dx << " " << dy;
  }
}

TEST_F(DrawFieldTest, GroundPlaneBackgroundFillsOnlyBelowTheHorizon) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 2, -10}, {0, 2, 0}));
  SFieldRenderState& state = FieldRenderState();
  ASSERT_EQ(CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &state.background_texture), D3D_OK);
  state.background_texture->ColorFill(nullptr, 0xFF00FF00);
  state.features |= field_feature::kBackground;
  SFieldSetting setting = Plain();
  setting.bg_form = 3;
  setting.bg_color = 0xFFFF8080;
  setting.bg_form_value = 0.0f;
  setting.fog_enable = 1;
  setting.fog_end = 50.0f;
  Frame(setting);

  // Eye level is the middle row; the ground at the fog end shows a little below it.
  const D3DXVECTOR3 far_ground(0, 0, 40);
  int x = 0, horizon = 0;
  Project(far_ground, &x, &horizon);
  // The image is modulated by the background colour.
  EXPECT_EQ(Pixel(x, 31), 0xFFFF8080u);
  EXPECT_EQ(Pixel(x, horizon + 2), 0xFF008000u);
  EXPECT_EQ(Pixel(x, 63), 0xFF008000u);

  // Looking up, the horizon is below the rectangle: nothing drawn.
  const D3DXVECTOR3 eye(0, 2, -10), up_at(0, 40, 0), up(0, 1, 0);
  D3D_SetView(&eye, &up_at, &up);
  const platform::win::RECT rect{0, 0, 64, 64};
  EXPECT_EQ(DrawHorizonPlane(rect, state.background_texture, kWhite, setting), 0);
}

TEST_F(DrawFieldTest, GroundPlaneFogsTowardsTheHorizonThroughItsVertexFog) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 2, -10}, {0, 2, 0}));
  SFieldRenderState& state = FieldRenderState();
  ASSERT_EQ(CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &state.background_texture), D3D_OK);
  state.background_texture->ColorFill(nullptr, 0xFF00FF00);
  state.features |= field_feature::kBackground;
  SFieldSetting setting = Plain();
  setting.bg_form = 3;
  setting.bg_color = 0xFFFFFFFF;
  setting.fog_enable = 1;
  setting.fog_color = 0xFFFF0000;
  setting.fog_start = 0.0f;
  setting.fog_end = 50.0f;
  setting.ApplyFog();
  Frame(setting);

  // Near the bottom the ground is close and nearly clear; its top row, just inside the fog
  // end, is mostly fog.
  int top = 0;
  while (top < 63 && Pixel(32, top) == kWhite) ++top;
  ASSERT_GT(top, 31);
  const uint32_t near = Pixel(32, 63);
  const uint32_t far = Pixel(32, top);
  EXPECT_GT(Green(near), 0xC0);
  EXPECT_LT(Red(near), 0x40);
  EXPECT_GT(Red(far), 2 * Green(far));
}

TEST_F(DrawFieldTest, ClipMarksTheStencilWherePoketShows) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D24S8, {0, 0, -5}, {0, 0, 0}));
  PlacePoket();
  Frame(Plain());
  EXPECT_EQ(FieldRenderState().features & (field_feature::kPoket | field_feature::kClip),
            field_feature::kPoket | field_feature::kClip);
  EXPECT_EQ(Pixel(8, 32), kRed);
  EXPECT_EQ(Pixel(56, 32), 0xFF000040u);
}

TEST_F(DrawFieldTest, WithoutStencilBitsTheStencilFeaturesDrop) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(64, D3DFMT_D16, {0, 0, -5}, {0, 0, 0}));
  PlacePoket();
  Frame(Plain());
  EXPECT_EQ(FieldRenderState().features & (field_feature::kPoket | field_feature::kClip), 0u);
  EXPECT_EQ(Pixel(8, 32), 0xFF000040u);
  EXPECT_EQ(Pixel(56, 32), 0xFF000040u);
}

}  // namespace
}  // namespace field_test
