// The rules of field materials that need no device: options a device cannot draw, animation
// frame names and frames over time, the swing of scrolling layers, the technique of
// normal-mapped subsets, "@trace" turns, depth-bias levels and the fading step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "model/field/field_subset_draw.h"
#include "model/field/field_subset_drawing.h"
#include "model/field/field_subset_setup.h"

namespace field_material_test {
namespace {

TEST(FieldCapabilityMask, DropsWhatTheDeviceCannotDraw) {
  constexpr uint32_t kAll = 0xFFFFFFFFu;
  struct Case {
    bool ps2, vs2, stencil;
    uint32_t expected;
  } cases[] = {
      {true, true, true, kAll},
      // "@reflect", "@normalmap", "@cubemap" and the water underside go without pixel shaders.
      {false, true, true, 0xCBFFF6DFu},
      {true, false, true, 0xFBFFF6DFu},
      {false, false, true, 0xCBFFF6DFu & 0xFBFFF6DFu},
      // "@poket" and "@clip" need stencil.
      {true, true, false, ~0x6u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldCapabilityMask(kAll, c.ps2, c.vs2, c.stencil), c.expected) << c.ps2 << c.vs2 << c.stencil;
  }
  // Water stays water without pixel shaders, only its underwater bit goes.
  const uint32_t water = FieldCapabilityMask(0x10u | 0x04000000u | 0x100u, false, true, true);
  EXPECT_EQ(water, 0x10u);
}

TEST(AnimeFramePattern, TrailingDigitsGiveWidthAndStart) {
  struct Case {
    const char* file;
    const char* pattern;
    int start;
  } cases[] = {
      {"mesh\\map\\wave07.png", "wave%02d.png", 7},
      {"wave.png", "wave%d.png", 0},
      {"w3ave120.bmp", "w3ave%03d.bmp", 120},
      {"12", "%02d", 12},
      // A name's own '%' never reaches the formatting as a directive.
      {"50%s.png", "50%%s%d.png", 0},
  };
  for (const Case& c : cases) {
    const SAnimeFramePattern made = AnimeFramePattern(c.file);
    EXPECT_EQ(made.pattern, c.pattern) << c.file;
    EXPECT_EQ(made.start, c.start) << c.file;
  }
  char name[32];
  std::snprintf(name, sizeof name, AnimeFramePattern("50%s.png").pattern.c_str(), 3);
  EXPECT_STREQ(name, "50%s3.png");
}

TEST(AnimeFrameAt, FourFramesAtSpeedTwoShowEachForHalfASecond) {
  const struct {
    double clock;
    size_t frame;
  } cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {1.0, 2}, {1.99, 3}, {2.0, 0}, {2.6, 1}};
  for (const auto& c : cases) EXPECT_EQ(AnimeFrameAt(4, c.clock, 2.0f), c.frame) << c.clock;
  // A clock that gives no count (negative, or a speed of 0) stays on the first frame.
  EXPECT_EQ(AnimeFrameAt(4, -1.0, 2.0f), 0u);
  EXPECT_EQ(AnimeFrameAt(4, 1.0, 0.0f), 0u);
  EXPECT_EQ(AnimeFrameAt(0, 1.0, 2.0f), 0u);
}

TEST(ScrollSwing, PeriodOfFourSecondsRunsForwardThenBack) {
  SCommonMaterialExtend e;
  e.scroll_mode = 1;
  e.scroll_value1 = 0.5f;
  e.scroll_value2 = 0.25f;
  e.scroll_value3 = 4.0f;
  EXPECT_EQ(ScrollSpeedAt(e, 0.0).x, 0.5f);
  EXPECT_FLOAT_EQ(ScrollTimeAt(e, 0.0), 1.0f);
  // Half a period on, the cosine is -1: the speed turns round and the time is 1 again.
  EXPECT_EQ(ScrollSpeedAt(e, 2.0).x, -0.5f);
  EXPECT_EQ(ScrollSpeedAt(e, 2.0).y, -0.25f);
  EXPECT_FLOAT_EQ(ScrollTimeAt(e, 2.0), 1.0f);
  EXPECT_NEAR(ScrollTimeAt(e, 1.0), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(ScrollTimeAt(e, 4.0), ScrollTimeAt(e, 0.0));
  // Without a period the layer runs one way with the clock.
  e.scroll_value3 = 0.0f;
  EXPECT_EQ(ScrollSpeedAt(e, 2.0).x, 0.5f);
  EXPECT_EQ(ScrollTimeAt(e, 7.5), 7.5f);
}

TEST(ChooseFieldTechnique, NormalMappedSubsets) {
  constexpr uint32_t kWater = 0x10;
  struct Case {
    uint32_t mask;
    float height;
    bool reflect, cube, under;
    uint32_t technique;
  } cases[] = {
      {0, 0.0f, false, false, false, 2},     {0, 0.03f, false, false, false, 3},
      {0, 0.03f, true, false, false, 4},     {0, 0.0f, false, true, false, 4},
      {0, 0.0f, false, false, true, 2},      {kWater, 0.0f, false, false, false, 5},
      {kWater, 0.0f, true, false, false, 5}, {kWater, 0.0f, false, false, true, 6},
      {kWater, 0.0f, true, false, true, 7},  {kWater, 0.0f, false, true, true, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseFieldTechnique(c.mask, c.height, c.reflect, c.cube, c.under), c.technique)
        << c.mask << " " << c.height << c.reflect << c.cube << c.under;
  }
}

TEST(TraceRotation, YawPitchAndTheLoneThirdValue) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const D3DXQUATERNION alone = TraceRotation(kMaterialTrace3, D3DXVECTOR3(1.0f, 0.0f, 0.0f), up);
  EXPECT_EQ(alone.x, 0.0f);
  EXPECT_EQ(alone.w, 1.0f);
  // Looking along +x turns the subset a quarter turn about Y.
  const D3DXQUATERNION yaw = TraceRotation(kMaterialTrace2, D3DXVECTOR3(1.0f, 0.0f, 0.0f), up);
  EXPECT_NEAR(yaw.y, std::sin(0.785398163f), 1e-6f);
  EXPECT_NEAR(yaw.w, std::cos(0.785398163f), 1e-6f);
  // Looking level, the pitch is -pi/2 about up x look.
  const D3DXQUATERNION pitch = TraceRotation(kMaterialTrace1, D3DXVECTOR3(0.0f, 0.0f, 1.0f), up);
  EXPECT_NEAR(pitch.x, -std::sin(0.785398163f), 1e-6f);
  EXPECT_NEAR(pitch.w, std::cos(0.785398163f), 1e-6f);
}

TEST(DepthBiasLevel, TruncatedAndKeptInRange) {
  EXPECT_EQ(DepthBiasLevel(0.0f), 0u);
  EXPECT_EQ(DepthBiasLevel(3.9f), 3u);
  EXPECT_EQ(DepthBiasLevel(16.0f), 16u);
  EXPECT_EQ(DepthBiasLevel(-2.0f), 0u);
  EXPECT_EQ(DepthBiasLevel(NAN), 0u);
}

TEST(NextFadeAlpha, ReachesTheLowestAfterThreeTenthsAndComesBack) {
  float alpha = 1.0f;
  for (int i = 0; i < 3; ++i) alpha = NextFadeAlpha(alpha, 0.4f, true, 0.1);
  EXPECT_NEAR(alpha, 0.4f, 1e-6f);
  alpha = NextFadeAlpha(alpha, 0.4f, true, 0.1);
  EXPECT_EQ(alpha, 0.4f);
  EXPECT_EQ(NextFadeAlpha(1.0f, 0.4f, true, 0.3), 0.4f);
  for (int i = 0; i < 4; ++i) alpha = NextFadeAlpha(alpha, 0.4f, false, 0.1);
  EXPECT_EQ(alpha, 1.0f);
}

}  // namespace
}  // namespace field_material_test
