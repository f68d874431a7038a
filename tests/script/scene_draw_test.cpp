// The scenario scene's picture: the game mode under the player, the background of the game
// area, the layers in priority order, an alpha-test wipe and the curtain bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "platform/image/image.h"
#include "script/rule_transition_command.h"
#include "script/scene_draw.h"
#include "script/screen_fade.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

class FillProcess : public CProcess {
 public:
  FillProcess(const char* name, uint32_t colour) : CProcess(name), colour_(colour) {}
  bool draw() override {
    D3D_ColorFill(nullptr, colour_);
    return true;
  }

 private:
  uint32_t colour_;
};

// Direction 0 expects an alpha of 255 times twice the time, truncated: 0.25 gives 127 (0x7F) and
// 0.1 gives 51 (0x33). Direction 1 expects the remainder, 0.8 x 255 = 204 (0xCC), at full cover.
// At 0.75 the product is 382 (0x17E), whose low byte alone would be the 0x7E of the last row.
TEST(CurtainShade, ReproducesTheBarsAndKeepsLongTimesOpaque) {
  struct Row {
    double time;
    int direction;
    uint32_t colour;
    float cover;
  };
  const Row rows[] = {
      {0.25, 0, 0x7F000000u, 1.0f},
      {0.1, 0, 0x33000000u, 0.4f},
      {0.1, 1, 0xCC000000u, 1.0f},
      {0.75, 0, 0xFF000000u, 1.0f},  // would wrap to 0x7E without the clamp
  };
  for (const Row& row : rows) {
    CurtainShade shade;
    ASSERT_TRUE(CurtainShadeAt(row.time, row.direction, &shade));
    EXPECT_EQ(shade.colour, row.colour) << row.time;
    EXPECT_EQ(shade.cover, row.cover) << row.time;
  }
  // At time zero there is no shade to draw, which the function reports by returning false.
  CurtainShade none;
  EXPECT_FALSE(CurtainShadeAt(0.0, 0, &none));
}


// A picture file of `width` x `height` whose pixel colours come from `colour(x, y)`.
template <class Colour>
std::string Png(uint32_t width, uint32_t height, Colour colour) {
  // Pixels are stored row by row without padding, so the stride passed to the encoder is exactly
  // width * 4 bytes.
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) pixels.push_back(colour(x, y));
  }
  std::vector<uint8_t> file;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_TRUE(platform::image::EncodePng({width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())},
                                         false, file, error));
  return std::string(file.begin(), file.end());
}

// A rule of 16 columns whose alpha (and grey) rises 8, 24, ... 248 from left to right.
std::shared_ptr<D3DTexture> ColumnRule() {
  D3DTexture* rule = nullptr;
  EXPECT_EQ(CreateTexture(16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &rule), D3D_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(rule->Texture2D()->LockRect(0, &locked, nullptr, 0), D3D_OK);
  auto* texels = static_cast<uint32_t*>(locked.pBits);
  // The multiplication copies one value into all four bytes: column 0 becomes 0x08080808 and
  // column 15, with 248, becomes 0xF8F8F8F8. Alpha and grey therefore agree, whichever of them a
  // wipe reads.
  for (uint32_t i = 0; i < 16; ++i) texels[i] = (i * 16 + 8) * 0x01010101u;
  rule->Texture2D()->UnlockRect(0);
  return ShareTexture(rule);
}

class SceneDrawTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only leaves that helper; the wrapper makes it end SetUp as
    // well.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 40));
    // The 64 x 40 target keeps a margin of two rows above and below, which leaves a game area of
    // 64 x 36, or 16:9.
    g_SceneGameArea = {0, 2, 64, 38};
    g_SceneScreenOffsetY = 2.0f;
    // The stack holds the addresses of this fixture's members, so TearDown has to empty it before
    // they are destroyed. Only the camp is white; a red margin would mean that another process was
    // drawn.
    ProcessStack() = {&camp_, &menu_, &script_};
    SetProgramFolder(program_.path().wstring());
  }
  void TearDown() override {
    ProcessStack().clear();
    SceneLayerList().clear();
    SetProgramFolder(L"");
    g_SceneGameArea = {0, 0, 1280, 720};
    g_SceneScreenOffsetY = 0.0f;
    g_SceneBackgroundColor = 0xFF000000;
    g_SceneCurtain = {};
    // The base tear-down comes last, after the layers and the textures they hold have been
    // dropped.
    HeadlessDeviceTest::TearDown();
  }
  // The assertions here end only this function, so tests call it through ASSERT_NO_FATAL_FAILURE.
  void Draw() {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawSceneLayers(1.0f);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

  FillProcess camp_{"Camp", kWhite};
  FillProcess menu_{"SystemMenu", kRed};
  FillProcess script_{"Script", kRed};
  test_support::TempFolder program_;
};

TEST_F(SceneDrawTest, TheCampShowsInTheMarginsTheBackgroundInTheAreaAndLayersByPriority) {
  g_SceneBackgroundColor = kBlue;
  // The layer with the higher priority is created first, so drawing in creation order would cover
  // it and fail the test. Both start at the area's top left corner: (4, 6) lies in both squares,
  // (12, 12) only in the larger one.
  ASSERT_EQ(CreateColorLayer("top", kGreen, 9, 8, 8), S_OK);
  ASSERT_EQ(CreateColorLayer("under", kRed, 1, 16, 16), S_OK);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(Pixel(30, 0), kWhite);   // margin: the camp, not the system menu
  EXPECT_EQ(Pixel(30, 39), kWhite);
  EXPECT_EQ(Pixel(30, 20), kBlue);
  EXPECT_EQ(Pixel(4, 6), kGreen);    // drawn last for its priority
  EXPECT_EQ(Pixel(12, 12), kRed);
}

TEST_F(SceneDrawTest, CurtainBarsShadeTheirPartOfEachMargin) {
  // Margins at the sides this time, 10 columns each. A cover of 0.4 shades 4 of them from the
  // outer edge, columns 0-3 and 60-63. The shade's alpha of 51 takes white down to 255 - 51 = 204.
  g_SceneGameArea = {10, 0, 54, 40};
  g_SceneScreenOffsetY = 0.0f;
  g_SceneCurtain.time = 0.1;  // bars over 40 % of each margin from the edge
  ASSERT_NO_FATAL_FAILURE(Draw());
  const auto red = [&](int x) { return (Pixel(x, 20) >> 16) & 0xFF; };
  EXPECT_NEAR(red(0), 204, 2);
  EXPECT_NEAR(red(3), 204, 2);
  EXPECT_EQ(red(4), 255u);
  EXPECT_EQ(red(59), 255u);
  EXPECT_NEAR(red(60), 204, 2);
  EXPECT_NEAR(red(63), 204, 2);
}

TEST_F(SceneDrawTest, AnAlphaTestWipeShowsTheRulePixelsThatReachOneMinusTheLayerAlpha) {
  ASSERT_EQ(CreateColorLayer("ev", 0x80000000 | (kGreen & 0xFFFFFF), 1, 64, 36), S_OK);
  D3DTexture* rule = nullptr;
  ASSERT_EQ(CreateTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &rule), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(rule->Texture2D()->LockRect(0, &locked, nullptr, 0), D3D_OK);
  auto* texels = static_cast<uint32_t*>(locked.pBits);
  const uint32_t alphas[4] = {0, 100, 130, 255};
  for (int i = 0; i < 4; ++i) texels[i] = alphas[i] << 24 | 0xFFFFFF;
  rule->Texture2D()->UnlockRect(0);
  LayerEntry& entry = SceneLayerList().back();
  entry.ruleTexture = ShareTexture(rule);
  entry.smooth = 0.0f;
  ASSERT_NO_FATAL_FAILURE(Draw());
  // Reference trunc((1 - 128/255) x 256) = 127: the two bright rule texels pass.
  const uint32_t expected[4] = {0xFF000000, 0xFF000000, kGreen, kGreen};
  // Each of the 4 rule texels is stretched over 16 columns, and the samples at x = 8, 24, 40 and
  // 56 are taken at their centres, away from the seams.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(i * 16 + 8, 20), expected[i]) << i;
  EXPECT_EQ(FindLayerPlane("ev")->colour, 0x8000FF00u);  // its alpha restored after the draw
}

TEST_F(SceneDrawTest, ARulePictureWithoutAlphaWipesByItsGreyLevel) {
  const uint32_t greys[4] = {0, 100, 130, 255};
  std::vector<uint32_t> pixels;
  // Every pixel is opaque and differs only in its grey, so a wipe that read the picture's own
  // alpha would show all four columns alike.
  for (uint32_t grey : greys) pixels.push_back(0xFF000000 | grey * 0x010101);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(platform::image::EncodePng({4, 1, 16, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file, error));
  program_.write("bmp/trans/wipe.png", std::string(file.begin(), file.end()));
  ASSERT_EQ(CreateColorLayer("ev", 0x80000000 | (kGreen & 0xFFFFFF), 1, 64, 36), S_OK);
  g_LastLayerName = "ev";
  // The empty layer name falls back on g_LastLayerName, set just above to "ev". The smooth time of
  // zero leaves the entry without an effect, so the plain alpha test does the wipe.
  RunTransCommand("", "wipe", 0.0f);
  LayerEntry& entry = SceneLayerList().back();
  ASSERT_TRUE(entry.ruleTexture);
  EXPECT_FALSE(entry.effect);
  ASSERT_NO_FATAL_FAILURE(Draw());
  const uint32_t expected[4] = {0xFF000000, 0xFF000000, kGreen, kGreen};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(i * 16 + 8, 20), expected[i]) << i;

  // An empty rule name takes the rule off the layer. The next call names a path that climbs out of
  // the rule folder, and it must not put a rule back.
  RunTransCommand("ev", "", 1.0f);
  EXPECT_FALSE(entry.ruleTexture);
  RunTransCommand("ev", "..\\..\\x", 0.0f);
  EXPECT_FALSE(entry.ruleTexture);
  // The fixture's TearDown does not reset this global, so the test clears it itself.
  g_LastLayerName.clear();
}

TEST_F(SceneDrawTest, AScreenFadeShowsTheOldPictureFadingOverTheNewOneThenLeaves) {
  ASSERT_EQ(CreateColorLayer("ev", kRed, 1, 64, 36), S_OK);
  // The fade has to start while the red layer is still the picture, since that is what it shows
  // over the green one made afterwards.
  ASSERT_TRUE(StartScreenFade(1.0));
  ASSERT_NE(FindLayerPlane("FADE"), nullptr);
  EXPECT_EQ(FindLayerEntry("FADE")->priority, 199);
  ASSERT_EQ(CreateColorLayer("ev", kGreen, 1, 64, 36), S_OK);
  // The zero step starts the fade's clock without using up any of its second; the 0.5 that follows
  // then lands exactly halfway, where red and green each stand near half of 255.
  UpdateSceneLayers(0.0);
  UpdateSceneLayers(0.5);
  ASSERT_NO_FATAL_FAILURE(Draw());
  const uint32_t halfway = Pixel(30, 20);
  EXPECT_NEAR(static_cast<int>((halfway >> 16) & 0xFF), 128, 3);
  EXPECT_NEAR(static_cast<int>((halfway >> 8) & 0xFF), 127, 3);
  // Brings the total to 1.1 s, past the length of 1.0, so the fade layer is removed by the update
  // itself and the new picture is left alone.
  UpdateSceneLayers(0.6);
  EXPECT_EQ(FindLayerPlane("FADE"), nullptr);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(Pixel(30, 20), kGreen);

  ASSERT_TRUE(StartScreenFade(0.0));
  UpdateSceneLayers(0.0);
  EXPECT_EQ(FindLayerPlane("FADE"), nullptr);  // complete at once, removed in the same update
}

// Both ways of wiping show the same pixels: the plain alpha test and the transition effect.
TEST_F(SceneDrawTest, TheTransitionEffectShowsTheSamePixelsAsTheAlphaTestWipe) {
  program_.write("bmp/visual/green.png", Png(64, 36, [](uint32_t, uint32_t) { return kGreen; }));
  ASSERT_EQ(CreateImageLayer("ev", 0, "visual\\green", 1, 1.0f, 1.0f, true), S_OK);
  D3DEffect* effect = nullptr;
  ASSERT_EQ(LoadEffect("transition", &effect), D3D_OK);
  const std::shared_ptr<D3DEffect> transition = ShareEffect(effect);
  LayerEntry& entry = SceneLayerList().back();
  entry.ruleTexture = ColumnRule();
  entry.smooth = 0.0f;
  CLayer& layer = *entry.layer;
  for (const uint32_t alpha : {64u, 128u, 192u}) {
    // The thresholds come to 191, 127 and 63 for the alphas 64, 128 and 192, so 4, 8 and 12 of the
    // 16 columns are shown. The rule values lie at least 7 away from each threshold, so small
    // rounding differences between the two ways cannot change the result.
    const auto threshold = static_cast<uint32_t>((1.0f - static_cast<float>(alpha) / 255.0f) * 256.0f);
    for (const bool withEffect : {false, true}) {
      entry.effect = withEffect ? transition : nullptr;
      entry.technique = withEffect ? transition->effect->GetTechniqueByName("universal") : nullptr;
      layer.colour = alpha << 24 | 0xFFFFFF;
      // The colour is written straight into the layer, so this flag is set along with it on every
      // pass.
      layer.flags |= D3DPlane::kRecolour;
      ASSERT_NO_FATAL_FAILURE(Draw());
      for (uint32_t column = 0; column < 16; ++column) {
        const bool shown = column * 16 + 8 >= threshold;
        // A rule column covers 64 / 16 = 4 pixels, and the sample is taken 2 pixels in.
        EXPECT_EQ(Pixel(static_cast<int>(column * 4 + 2), 20), shown ? kGreen : 0xFF000000u)
            << "alpha " << alpha << " column " << column << (withEffect ? " effect" : " alpha test");
      }
    }
  }
  // Drawing with the effect must not leave it active for whatever is drawn next.
  EXPECT_EQ(g_ActiveEffect, nullptr);
}

TEST_F(SceneDrawTest, RuleCoordinatesKeepTheRuleAtSixteenByNineOnASixteenByTenTarget) {
  ASSERT_EQ(CreateColorLayer("ev", kGreen, 1, 64, 36), S_OK);
  LayerEntry& entry = SceneLayerList().back();
  entry.ruleTexture = ColumnRule();
  entry.smooth = 0.0f;
  CLayer& layer = *entry.layer;
  layer.ruleCoordinates = 1;
  ASSERT_NO_FATAL_FAILURE(Draw());  // the target is 64 x 40: ratio 1.6
  EXPECT_EQ(layer.ruleCoordinates, -1);
  // The copy below reads the vertex bytes as PlaneVertex2, which is only valid for this vertex
  // format, so the format is asserted first.
  ASSERT_EQ(layer.fvf, kPlaneFvf2);
  std::vector<PlaneVertex2> corners(4);
  std::memcpy(corners.data(), layer.vertices.data(), 4 * sizeof(PlaneVertex2));
  // 1.6 / 1.7778 is 0.9, so the result is 0.1 x 0.5 / 1.6 = 0.03125. The rule's v range becomes
  // -0.03125 to 1.03125 while u stays 0 to 1. The sum is done in double and narrowed once, as the
  // corners are compared exactly.
  const float widen = static_cast<float>((1.0 - 1.6 / 1.7777777777777777) * 0.5 / 1.6);
  EXPECT_EQ(corners[0].u2, 0.0f);
  EXPECT_EQ(corners[0].v2, -widen);
  EXPECT_EQ(corners[3].u2, 1.0f);
  EXPECT_EQ(corners[3].v2, 1.0f + widen);
}

TEST_F(SceneDrawTest, AMosaicLayerShowsThePictureUnderItInBlocks) {
  program_.write("bmp/visual/ramp.png", Png(64, 36, [](uint32_t x, uint32_t y) {
    // Red rises by 4 a column and green by 4 a row, up to 252 and 140. Neither spills into the
    // next channel, and every pixel has its own colour.
    return 0xFF000000u | (x * 4) << 16 | (y * 4) << 8;
  }));
  ASSERT_EQ(CreateImageLayer("BG", 0, "visual\\ramp", 0, 1.0f, 1.0f, true), S_OK);
  ASSERT_EQ(CreateColorLayer("mosaic", kWhite, 5, 32, 32), S_OK);
  // Blocks of 8 pixels over a 32 x 32 layer need a texture only 4 x 4 in size, which is what the
  // width check below expects.
  FindLayerPlane("mosaic")->mosaicSize = 8;
  ASSERT_NO_FATAL_FAILURE(Draw());
  ASSERT_NE(FindLayerPlane("mosaic")->texture, nullptr);
  EXPECT_EQ(FindLayerPlane("mosaic")->texture->imageWidth, 4u);
  for (int blockY = 0; blockY < 4; ++blockY) {
    for (int blockX = 0; blockX < 4; ++blockX) {
      // The 2 is the top margin. Three samples inside a block must agree, while the pixel just
      // left of it must differ; without that second check a layer of one flat colour would pass.
      const int left = blockX * 8, top = 2 + blockY * 8;
      const uint32_t block = Pixel(left, top);
      EXPECT_EQ(Pixel(left + 7, top + 7), block) << blockX << "," << blockY;
      EXPECT_EQ(Pixel(left + 3, top + 5), block) << blockX << "," << blockY;
      if (blockX > 0) {
        EXPECT_NE(Pixel(left - 1, top), block) << blockX << "," << blockY;
      }
    }
  }
  // Column 40 is outside the 32-pixel mosaic, and screen row 10 is picture row 8 because of the
  // margin.
  EXPECT_EQ(Pixel(40, 10), 0xFF000000u | (40 * 4) << 16 | (8 * 4) << 8);  // beside it: the picture
}

}  // namespace
