// Preparing a field frame: target sizes from the back buffer and the settings, features that the
// device or the settings rule out, targets kept between frames and released when their feature
// goes, the field images and the field material effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_shader.h"
#include "model/field/field_shadow.h"
#include "model/field/prepare_field_render.h"
#include "model/field/sampler_filters.h"
#include "tests/model/field/field_render_fixture.h"
#include "vlib/files/resource_names.h"

namespace field_test {
namespace {

namespace feature = field_feature;

// The features that a device or the settings can rule out. Tests add others, such as water, to
// show that those come through untouched.
constexpr uint32_t kAllFeatures = feature::kPoket | feature::kClip | feature::kReflect | feature::kNormalMap |
                                  feature::kUnderwater | feature::kGlare | feature::kShadows;

// The first five fields are input. The last four are the expected base and the expected side of
// each square target, where 0 means that no target may exist.
struct SizeCase {
  int width, height;
  int reflect_level, field_reduce;
  bool bump;
  uint32_t base, reflect, under, glare;
};

// Lets the test framework print a failing row as readable settings instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
  return out << c.width << "x" << c.height << " reflect " << c.reflect_level << " reduce " << c.field_reduce
             << " bump " << c.bump;
}

class TargetSizes : public FieldRenderTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(TargetSizes, FollowTheSmallerBackBufferSideAndTheSettings) {
  const SizeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(CreateDevice(c.width, c.height));
  settings_.reflect_level = c.reflect_level;
  settings_.field_reduce = c.field_reduce;
  settings_.bump = c.bump;
  SFieldRenderState& state = FieldRenderState();
  state.features = feature::kReflect | feature::kUnderwater | feature::kGlare;

  PrepareFieldRender(GlareSetting(), nullptr);

  EXPECT_EQ(FieldTargetBase(), c.base);
  EXPECT_EQ(Width(state.reflect_target), c.reflect);
  EXPECT_EQ(Height(state.reflect_target), c.reflect);
  EXPECT_EQ(Width(state.under_target), c.under);
  EXPECT_EQ(Height(state.under_target), c.under);
  EXPECT_EQ(Width(state.glare_target), c.glare);
  // The scene target takes the exact back buffer size, unlike the others, which are cut from the
  // power-of-two base.
  EXPECT_EQ(Width(state.scene_target), static_cast<uint32_t>(c.width));
  EXPECT_EQ(Height(state.scene_target), static_cast<uint32_t>(c.height));
  // A view that is not drawn keeps its feature bit; only the target goes.
  EXPECT_EQ(state.features, feature::kReflect | feature::kUnderwater | feature::kGlare);
  // Rows with field_reduce 1 must also leave this global at 1, so the reduction of the targets
  // does not carry over to textures loaded later.
  EXPECT_EQ(g_TextureReduce, 1u);
  // Rows with reflect level 0 or bump off have neither view, so these two are checked before use.
  // Glare and scene exist in every row and are read directly.
  if (state.reflect_target != nullptr) { EXPECT_STREQ(state.reflect_target->NameForLog(), "REFLECT"); }
  if (state.under_target != nullptr) { EXPECT_STREQ(state.under_target->NameForLog(), "UNDER"); }
  EXPECT_STREQ(state.glare_target->NameForLog(), "GLARE");
  EXPECT_STREQ(state.scene_target->NameForLog(), "SCENE");
}

// At level 1 the reflection is a quarter of the base, at level 2 a half; the underwater view is
// twice the reflection and glare an eighth of the base. field_reduce 1 halves all three. For 1280
// x 720 the smaller side, 720, gives base 1024, so level 1 means 256, 512 and 128. At 1025 x 1100
// the smaller side just passes 1024 and the base jumps to 2048.
INSTANTIATE_TEST_SUITE_P(Table, TargetSizes,
                         testing::Values(SizeCase{1280, 720, 1, 0, true, 1024, 256, 512, 128},
                                         SizeCase{1280, 720, 2, 0, true, 1024, 512, 1024, 128},
                                         SizeCase{1280, 720, 1, 1, true, 1024, 128, 256, 64},
                                         SizeCase{1280, 720, 2, 1, true, 1024, 256, 512, 64},
                                         SizeCase{1280, 720, 0, 0, true, 1024, 0, 0, 128},
                                         SizeCase{1280, 720, 2, 0, false, 1024, 0, 0, 128},
                                         SizeCase{200, 150, 1, 0, true, 256, 64, 128, 32},
                                         SizeCase{1024, 1024, 1, 0, true, 1024, 256, 512, 128},
                                         SizeCase{1025, 1100, 1, 0, true, 2048, 512, 1024, 256}));

// A side that is already a power of two stays as it is, 512 giving 512, while 513 goes up to 1024
// however long the other side is. An empty size falls back to the minimum.
TEST(FieldTargetBase, IsAtLeast256AndThePowerOfTwoReachingTheSmallerSide) {
  EXPECT_EQ(FieldTargetBaseFor(1280, 720), 1024u);
  EXPECT_EQ(FieldTargetBaseFor(200, 150), 256u);
  EXPECT_EQ(FieldTargetBaseFor(0, 0), 256u);
  EXPECT_EQ(FieldTargetBaseFor(513, 4000), 1024u);
  EXPECT_EQ(FieldTargetBaseFor(512, 512), 512u);
}

struct DepthCase {
  D3DFORMAT depth;
  uint32_t left;
};

class DepthFormats : public FieldRenderTest, public testing::WithParamInterface<DepthCase> {};

// D16 has no stencil bits, so both features go; D24S8 has eight and keeps them.
TEST_P(DepthFormats, WithoutStencilPoketAndClipAreCleared) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240, GetParam().depth));
  FieldRenderState().features = feature::kPoket | feature::kClip;
  PrepareFieldRender(SFieldSetting{}, nullptr);
  EXPECT_EQ(FieldRenderState().features, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Table, DepthFormats,
                         testing::Values(DepthCase{D3DFMT_D16, 0u},
                                         DepthCase{D3DFMT_D24S8, feature::kPoket | feature::kClip}));

// The other reasons for losing a feature are removed first: the depth format has stencil, the
// glare counts are set and the shadow strength is 0.7. Whatever goes is therefore due to the
// shader setting alone. Glare has to stay, as it does not depend on that setting.
TEST_F(FieldRenderTest, ShadersOffClearTheShaderFeaturesAndDrawNoViews) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(640, 480, D3DFMT_D24S8));
  settings_.shader = false;
  SFieldRenderState& state = FieldRenderState();
  state.features = kAllFeatures | feature::kTrans | feature::kWater | feature::kBackground;
  SFieldSetting setting = GlareSetting();
  setting.shadow_map_value1 = 0.7f;

  PrepareFieldRender(setting, nullptr);

  // Says that no bit outside the mask for a device without pixel shaders is left. The next check
  // then names the exact set that remains.
  EXPECT_EQ(state.features & 0xCBFFF6DFu, state.features);
  EXPECT_EQ(state.features, feature::kPoket | feature::kClip | feature::kTrans | feature::kWater |
                                feature::kBackground | feature::kGlare);
  EXPECT_EQ(state.reflect_target, nullptr);
  EXPECT_EQ(state.under_target, nullptr);
  EXPECT_EQ(state.shadow, nullptr);
  EXPECT_EQ(state.shader, nullptr);
}

TEST_F(FieldRenderTest, TargetsAreKeptWhileTheirSizeHoldsAndRemadeWhenItChanges) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
  SFieldRenderState& state = FieldRenderState();
  state.features = feature::kReflect | feature::kUnderwater | feature::kGlare;
  PrepareFieldRender(GlareSetting(), nullptr);
  // These pointers are kept for comparison only. After a later prepare the old target may be
  // released, so they must not be read through then.
  const D3DTexture* reflect = state.reflect_target;
  const D3DTexture* scene = state.scene_target;
  const int32_t reflect_count = reflect->refCount;

  PrepareFieldRender(GlareSetting(), nullptr);
  EXPECT_EQ(state.reflect_target, reflect);
  EXPECT_EQ(state.scene_target, scene);
  // An unchanged count shows that a repeated prepare takes no further reference, which would
  // otherwise pile up with every frame.
  EXPECT_EQ(state.reflect_target->refCount, reflect_count);

  settings_.reflect_level = 2;
  PrepareFieldRender(GlareSetting(), nullptr);
  EXPECT_EQ(Width(state.reflect_target), 512u);
  EXPECT_EQ(Width(state.under_target), 1024u);
  // The reflect level does not affect the scene target, so it has to survive while the two views
  // are made again at double size.
  EXPECT_EQ(state.scene_target, scene);
}

TEST_F(FieldRenderTest, GlareGoesWithEitherCountZeroOrTheSettingOff) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  SFieldRenderState& state = FieldRenderState();
  struct Case {
    int count1, count2;
    bool enabled;
    bool kept_bit;
  };
  // The two ways of losing glare differ in the feature bit. A count of zero clears it, while the
  // player's setting only drops the targets and leaves the bit, so glare can return when the
  // setting is switched on again.
  for (const Case& c : {Case{0, 3, true, false}, Case{2, 0, true, false}, Case{2, 3, false, true}}) {
    state.features = feature::kGlare;
    settings_.glare = true;
    // Prepares once with glare fully on, so that there are targets to release. Without this step
    // the null checks below would hold even if nothing were ever released.
    PrepareFieldRender(GlareSetting(), nullptr);
    ASSERT_NE(state.scene_target, nullptr);
    ASSERT_NE(state.glare_target, nullptr);

    SFieldSetting setting = GlareSetting();
    setting.glare_count1 = c.count1;
    setting.glare_count2 = c.count2;
    settings_.glare = c.enabled;
    PrepareFieldRender(setting, nullptr);
    EXPECT_EQ(state.scene_target, nullptr) << c.count1 << " " << c.count2 << " " << c.enabled;
    EXPECT_EQ(state.glare_target, nullptr);
    EXPECT_EQ((state.features & feature::kGlare) != 0, c.kept_bit);
  }
}

TEST_F(FieldRenderTest, ShadowsAreOffWhileTheSettingsHaveNoStrength) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  // Water is requested as well to show that only the shadow bit is cleared.
  FieldRenderState().features = feature::kShadows | feature::kWater;
  PrepareFieldRender(SFieldSetting{}, nullptr);
  EXPECT_EQ(FieldRenderState().features, feature::kWater);
  EXPECT_EQ(FieldRenderState().shadow, nullptr);
}

TEST_F(FieldRenderTest, ShadowsLoadTheirEffectAndBringTheFieldShader) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  // Shadows are the only feature asked for, so the field shader found at the end was brought in by
  // them and not by normal mapping.
  FieldRenderState().features = feature::kShadows;
  SFieldSetting setting;
  setting.shadow_map_value1 = 0.7f;
  setting.shadow_map_value2 = 0.01f;
  PrepareFieldRender(setting, nullptr);
  EXPECT_EQ(FieldRenderState().features, feature::kShadows);
  ASSERT_NE(FieldRenderState().shadow, nullptr);
  ASSERT_NE(FieldRenderState().shadow->effect, nullptr);
  EXPECT_NE(FieldRenderState().shadow->effect->effect->GetTechniqueByName("RenderShadowScene"), nullptr);
  EXPECT_NE(FieldRenderState().shader, nullptr);
}

TEST_F(FieldRenderTest, NormalMapKeepsAShaderOnTheBuiltInEffect) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  FieldRenderState().features = feature::kNormalMap | feature::kWater;
  // The log is captured so that it can be shown with a failed check on the features.
  testing::internal::CaptureStderr();
  PrepareFieldRender(SFieldSetting{}, nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(FieldRenderState().features, feature::kNormalMap | feature::kWater) << log;
  ASSERT_NE(FieldRenderState().shader, nullptr);
  EXPECT_NE(FieldRenderState().shader->effect, nullptr);
}

TEST_F(FieldRenderTest, TheLoadedNormalMapEffectIsSharedAndReleasedWhenBumpGoes) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  D3DEffect* loaded = new D3DEffect;
  // The file name is the only thing that ties this object to the prepare, which takes an effect
  // already loaded under that path instead of making its own.
  loaded->fileName = std::string(GetResourcePathA(12, "NormalMap"));
  loaded->AddRef();  // the test's own hold, kept past the shader's release
  SFieldRenderState& state = FieldRenderState();
  state.features = feature::kNormalMap;

  PrepareFieldRender(SFieldSetting{}, nullptr);
  ASSERT_NE(state.shader, nullptr);
  EXPECT_EQ(state.shader->effect, loaded);
  EXPECT_EQ(state.shader->technique, 2);
  // One reference from creation, one from the AddRef above and one held by the shader.
  EXPECT_EQ(loaded->refCount, 3);
  EXPECT_EQ(state.features, feature::kNormalMap);

  settings_.bump = false;
  PrepareFieldRender(SFieldSetting{}, nullptr);
  EXPECT_EQ(state.shader, nullptr);
  EXPECT_EQ(loaded->refCount, 2);
  // Gives back the test's two references, the one from creation and the added one; the shader has
  // already dropped its own.
  loaded->Release();
  loaded->Release();
}

// A 2 x 2 BMP, 24 bits per pixel.
std::string TinyBitmap() {
  // A row of 2 pixels takes 6 bytes and is padded to 8, as BMP rows end on a multiple of 4. Two
  // rows make 16 bytes, and with 14 bytes of file header and 40 of info header the file is 70
  // bytes long.
  const uint32_t row = 8, pixels = row * 2, size = 54 + pixels;
  std::string bytes(size, '\0');
  // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  // Planes and bits per pixel are 16-bit fields. Their high bytes are already zero from the fill,
  // so one byte each is enough.
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, pixels);
  for (uint32_t i = 54; i < size; ++i) bytes[i] = static_cast<char>(0x80);
  return bytes;
}

TEST_F(FieldRenderTest, FieldImagesComeFromTheFieldFolderOnce) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  folder_.write("mesh/map/bg.bmp", TinyBitmap());
  folder_.write("mesh/map/sky.bmp", TinyBitmap());
  SFieldRenderState& state = FieldRenderState();
  // The reflection is requested too because the sky image is only kept along with that view.
  state.features = feature::kBackground | feature::kSky | feature::kReflect;
  SFieldSetting setting;
  setting.bg_image = "bg.bmp";
  setting.sky_image = "sky.bmp";

  PrepareFieldRender(setting, nullptr);
  ASSERT_NE(state.background_texture, nullptr);
  ASSERT_NE(state.sky_texture, nullptr);
  EXPECT_EQ(state.background_texture->imageWidth, 2u);
  EXPECT_EQ(state.features, feature::kBackground | feature::kSky | feature::kReflect);
  const D3DTexture* background = state.background_texture;
  PrepareFieldRender(setting, nullptr);
  EXPECT_EQ(state.background_texture, background);
  // Still 1 after the second prepare: the image was neither loaded again nor referenced twice.
  EXPECT_EQ(background->refCount, 1);

  // The sky goes with the reflection view; the background stays until the last map goes.
  settings_.reflect_level = 0;
  PrepareFieldRender(setting, nullptr);
  EXPECT_EQ(state.sky_texture, nullptr);
  EXPECT_EQ(state.background_texture, background);
}

TEST_F(FieldRenderTest, AMissingOrEscapingFieldImageTurnsItsFeatureOff) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  // Written to the root of the program folder, which is where two steps up from mesh/map lead. The
  // file exists, so the second case is turned down for its path and not because nothing was found.
  folder_.write("bg.bmp", TinyBitmap());
  struct Case {
    const char* image;
    bool logged_outside;
  };
  for (const Case& c : {Case{"missing.bmp", false}, Case{"..\\..\\bg.bmp", true}, Case{"/bg.bmp", true}}) {
    FieldRenderState().features = feature::kBackground;
    SFieldSetting setting;
    setting.bg_image = c.image;
    testing::internal::CaptureStderr();
    PrepareFieldRender(setting, nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FieldRenderState().features, 0u) << c.image;
    EXPECT_EQ(FieldRenderState().background_texture, nullptr);
    EXPECT_EQ(log.find("outside the program folder") != std::string::npos, c.logged_outside) << log;
  }
}

// Both ends of the range are included. Stages 0 and 4 are the neighbours and must keep their own
// value, which is why the anisotropy of 4 is chosen to differ from the Direct3D default of 1.
TEST_F(FieldRenderTest, SamplerFiltersCoverTheStagesGiven) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  SetSamplerFilters(1, 3, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 4);
  for (uint32_t stage = 1; stage <= 3; ++stage) {
    EXPECT_EQ(Sampler(stage, D3DSAMP_MINFILTER), static_cast<uint32_t>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(Sampler(stage, D3DSAMP_MAGFILTER), static_cast<uint32_t>(D3DTEXF_LINEAR));
    EXPECT_EQ(Sampler(stage, D3DSAMP_MAXANISOTROPY), 4u);
  }
  EXPECT_NE(Sampler(0, D3DSAMP_MAXANISOTROPY), 4u);
  EXPECT_NE(Sampler(4, D3DSAMP_MAXANISOTROPY), 4u);
}

}  // namespace
}  // namespace field_test
