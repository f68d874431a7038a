// Fades and effect lights: the screen cover's envelope and its pixels, the field fade's life,
// the lights' brightness curves and hand-over, and their device light indices.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "effect/effect_draw.h"
#include "effect/effect_lights.h"
#include "effect/library/common/screen_fade_lights.h"
#include "tests/effect/library/effect_census.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

// A lit light's expected Range is its current brightness times this factor, so brightness 1
// reaches about 9.87 units.
constexpr float kPiSquared = 9.869605f;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A dark light can still be listed and hold its place; what marks it is a zero range together with
// all three attenuations at FLT_MAX.
bool IsDark(const CLight& light) {
  return light.light.Range == 0.0f && light.light.Attenuation0 == FLT_MAX && light.light.Attenuation1 == FLT_MAX &&
         light.light.Attenuation2 == FLT_MAX;
}

using FxLightFade = EffectLibraryTest;

// The last two arguments are fractions of the duration: the rise ends at 0.333 * 1.5 = 0.4995 s
// and the fall starts at 0.666 * 1.5 = 0.999 s. At 0.25 s the cover is about half way up, 0.25 /
// 0.4995 * 255 = 127.6, which is why the check allows a difference of 1.
TEST_F(FxLightFade, ScreenFadeRisesHoldsAndFallsOverItsDuration) {
  CScreenFade* fade = SpawnScreenFade(0xFF000000, 1.5, 0.333, 0.666);
  EXPECT_EQ(fade->layer, 8);
  const struct {
    double elapsed;
    uint32_t opacity;
  } cases[] = {
      {0.0, 0}, {0.25, 127}, {0.5, 255}, {0.75, 255}, {0.999, 255}, {1.25, 127}, {1.5, 0},
  };
  for (const auto& c : cases) {
    fade->elapsed = c.elapsed;
    EXPECT_NEAR(static_cast<double>(fade->Opacity()), c.opacity, 1.0) << c.elapsed;
  }
  // With a zero step the answer depends on elapsed alone: the fade lives just below its duration
  // and ends exactly on it.
  fade->elapsed = 1.4;
  EXPECT_TRUE(fade->Update(0.0));
  fade->elapsed = 1.5;
  EXPECT_FALSE(fade->Update(0.0));
}

// A field fade lives for its duration plus its hold. When both are zero the spawn returns null and
// puts nothing in the list.
TEST_F(FxLightFade, FieldFadeLivesItsHoldAndDurationAndNothingForZeroAndZero) {
  EXPECT_EQ(SpawnFieldFade(0.0, 0.0f, 0.0), nullptr);
  EXPECT_TRUE(ListedEffects<CEffect>().empty());

  const struct {
    double duration;
    double hold;
    int frames_alive;  // frames of 0.125 s after the first, still listed
  } cases[] = {{0.0, 0.5, 3}, {1.0, 0.0, 7}, {0.5, 0.5, 7}};
  // Steps of 0.125 s are exact in binary, so the end is met without rounding. A life of 0.5 s is
  // still listed after 3 steps (0.375 s) and gone after the 4th; a life of 1 s is still listed
  // after 7 and gone after the 8th.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    SCOPED_TRACE(c.hold);
    effect_test::ResetEffectEngine();
    ASSERT_NE(SpawnFieldFade(c.duration, 0.0f, c.hold), nullptr);
    RunFrames(1, 0.0);
    RunFrames(c.frames_alive, 0.125);
    EXPECT_EQ(ListedEffects<CFieldFade>().size(), 1u);
    RunFrames(1, 0.125);
    EXPECT_TRUE(ListedEffects<CFieldFade>().empty());
  }
}

using FxLightCurve = EffectLibraryTest;

TEST_F(FxLightCurve, AutoLightFadesInHoldsThenFadesOutLinearlyAndEnds) {
  constexpr double kFrame = 0.0625;
  SpawnAutoLight(D3DXVECTOR3(1.0f, 2.0f, 3.0f), kWhite, 2.0f, 0.125, 0.25, 0.25);
  ASSERT_EQ(CLight::Lights().size(), 1u);
  // This reference outlives the CAutoLight because the light is listed on its own. It is read only
  // until the last frame empties the list; after that the test looks at the lists alone.
  CLight& light = *CLight::Lights().front();
  EXPECT_TRUE(IsDark(light));
  EXPECT_EQ(light.light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(light.light.Position.y, 2.0f);

  RunFrames(1, 0.0);
  RunFrames(1, kFrame);
  // One frame of 0.0625 s is half of the 0.125 s fade-in. Half of the peak brightness 2 is 1,
  // hence a Range of 1 * pi squared.
  EXPECT_FLOAT_EQ(light.level, 0.5f);
  EXPECT_FLOAT_EQ(light.light.Range, 1.0f * kPiSquared);
  EXPECT_FLOAT_EQ(light.light.Attenuation0, 1.0f);
  EXPECT_FLOAT_EQ(light.light.Attenuation1, 6.2831855f);
  EXPECT_FLOAT_EQ(light.light.Attenuation2, light.light.Attenuation1);
  RunFrames(3, kFrame);  // 0.25 s: full, held
  EXPECT_FLOAT_EQ(light.light.Range, 2.0f * kPiSquared);

  RunFrames(2, kFrame);  // 0.375 s: released, the fade-out starts from full
  // The hand-over: the CAutoLight has left the list, while its light stays and finishes the
  // fade-out by itself, with end_when_dark telling it to go once it is dark.
  EXPECT_TRUE(ListedEffects<CAutoLight>().empty());
  EXPECT_TRUE(light.end_when_dark);
  // Each frame takes 0.0625 / 0.25, a quarter of the peak, so the light goes from 0.75 to 0.5 and,
  // two frames later, to nothing.
  EXPECT_FLOAT_EQ(light.light.Range, 0.75f * 2.0f * kPiSquared);
  RunFrames(1, kFrame);
  EXPECT_FLOAT_EQ(light.light.Range, 0.5f * 2.0f * kPiSquared);
  RunFrames(2, kFrame);
  EXPECT_TRUE(IsDark(light));
  // Reaching darkness and leaving the list are separate steps: the light stays listed for the
  // frame in which it turns dark and goes in the next one.
  EXPECT_EQ(CLight::Lights().size(), 1u);
  RunFrames(1, kFrame);
  EXPECT_TRUE(CLight::Lights().empty());
  EXPECT_TRUE(ListedEffects<CLight>().empty());
}

// A fade-in of zero means no light at all, not an instant jump to full. The light is dropped in
// the frame that reaches 0.25 s, without waiting out the 0.5 s given as the last argument.
TEST_F(FxLightCurve, FadeInZeroStaysDarkAndDiesRightAfterItsRelease) {
  SpawnAutoLight(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kWhite, 3.0f, 0.0, 0.25, 0.5);
  RunFrames(1, 0.0);
  RunFrames(1, 0.125);
  ASSERT_EQ(CLight::Lights().size(), 1u);
  EXPECT_TRUE(IsDark(*CLight::Lights().front()));
  RunFrames(1, 0.125);  // released with its fade-out already over
  EXPECT_TRUE(CLight::Lights().empty());
}

// Ten seconds of frames do not end a light that nothing releases. Clearing the effects must also
// empty CLight::Lights(), or that list would keep a pointer to a light that is gone.
TEST_F(FxLightCurve, LightWithoutFadeTimesStaysDarkUntilTheListIsCleared) {
  new CLight(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kWhite, 3.0f, 0.0);
  RunFrames(100, 0.1);
  ASSERT_EQ(CLight::Lights().size(), 1u);
  EXPECT_TRUE(IsDark(*CLight::Lights().front()));
  ClearEffects();
  EXPECT_TRUE(CLight::Lights().empty());
}

class FxLightDevice : public effect_census::EffectLibraryDeviceTest {
 protected:
  // A failed query counts as not enabled, and so does an index with no light set. Any non-zero
  // value means enabled, since the device need not report exactly 1.
  bool Enabled(uint32_t index) {
    int32_t enabled = 0;
    return device_->GetLightEnable(index, &enabled) == D3D_OK && enabled != 0;
  }
};

TEST_F(FxLightDevice, LightsTakeIndicesFromOneAndAFreedIndexIsTakenAgain) {
  // The scene's own light sits at index 0. Effect lights start at 1 and must leave it alone, which
  // the last check of this test confirms.
  D3DLIGHT9 scene{};
  scene.Type = D3DLIGHT_DIRECTIONAL;
  scene.Direction = {0.0f, -1.0f, 0.0f};
  ASSERT_EQ(device_->SetLight(0, &scene), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);

  auto* first = new CLight(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kWhite, 1.0f, 0.5);
  auto* second = new CLight(D3DXVECTOR3(1.0f, 0.0f, 0.0f), kWhite, 1.0f, 0.5);
  // Indices are given out here, not in the constructor, and the light created first gets the
  // lowest free one.
  CLight::ApplyLights();
  EXPECT_EQ(first->light_index, 1);
  EXPECT_EQ(second->light_index, 2);
  EXPECT_TRUE(Enabled(1));
  EXPECT_TRUE(Enabled(2));
  D3DLIGHT9 set{};
  // Reading the position back shows that index 2 holds the second light's data and is not merely
  // switched on.
  ASSERT_EQ(device_->GetLight(2, &set), D3D_OK);
  EXPECT_EQ(set.Position.x, 1.0f);

  // Deleting a light switches its index off at once, without another ApplyLights. The next light
  // then takes index 1, while the second keeps 2.
  delete first;
  EXPECT_FALSE(Enabled(1));
  auto* third = new CLight(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kWhite, 1.0f, 0.5);
  CLight::ApplyLights();
  EXPECT_EQ(third->light_index, 1);
  EXPECT_EQ(second->light_index, 2);
  EXPECT_TRUE(Enabled(0));
}

TEST_F(FxLightDevice, WithEveryIndexTakenTheLightWaitsAndRetriesEachFrame) {
  D3DLIGHT9 other{};
  other.Type = D3DLIGHT_POINT;
  // These lights are enabled straight on the device and belong to no CLight, so a free index has
  // to be found by asking the device, not by counting effect lights.
  for (uint32_t index = 1; index < 8; ++index) {
    ASSERT_EQ(device_->SetLight(index, &other), D3D_OK);
    ASSERT_EQ(device_->LightEnable(index, 1), D3D_OK);
  }
  auto* light = new CLight(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kWhite, 1.0f, 0.5);
  CLight::ApplyLights();
  // An index of -1 means the light has none yet. It stays listed, and each ApplyLights tries
  // again, so freeing index 5 is enough for it to be taken.
  EXPECT_EQ(light->light_index, -1);
  ASSERT_EQ(device_->LightEnable(5, 0), D3D_OK);
  CLight::ApplyLights();
  EXPECT_EQ(light->light_index, 5);
}

TEST_F(FxLightDevice, ScreenFadeCoversWhiteWithBlackThroughTheBlendAndRestoresItsStates) {
  SpawnScreenFade(0xFF000000, 1.5, 0.333, 0.666);
  RunFrames(1, 0.0);
  const struct {
    double elapsed;
    uint32_t pixel;
  } cases[] = {{0.75, 0xFF000000}, {0.25, 0xFF808080}, {1.5 - 1e-9, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsed);
    ListedEffects<CScreenFade>().front()->elapsed = c.elapsed;
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    // These values differ from what a blended cover needs, so the checks after the draw can tell
    // whether it put the caller's states back.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawEffects(8, kEffectAllGroups);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const uint32_t pixel = test_support::BackBufferPixel(device_, 3, 3);
    // Blue and red are compared with a tolerance of 1, as blending may round either way.
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), static_cast<int>(c.pixel & 0xFF), 1);
    EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(c.pixel >> 16 & 0xFF), 1);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), static_cast<uint32_t>(D3DBLEND_ONE));
    EXPECT_EQ(Render(D3DRS_ZENABLE), 1u);
  }
}

}  // namespace
