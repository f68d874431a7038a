// Id 196 drawn on a headless device at 0.3 s: from every side the pillar stands as a bright
// vertical band above the point, high above the rings and bolts round its foot.
#include <gtest/gtest.h>

#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/library/library_arms.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/library/effect_census.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;

constexpr int kSide = 64;

int Brightness(uint32_t argb) { return static_cast<int>((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF)); }

class FxLightPillarPixels : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kSide, kSide));
    effect_test::ResetEffectEngine();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    GetBillboardView() = SBillboardView{};
    HeadlessDeviceTest::TearDown();
  }

  // Looks level at (0, 45, 0) from 80 units away in the direction of `yaw`; the screen shows
  // heights from about 11 to 79.
  void LookFrom(float yaw) {
    const D3DVIEWPORT9 viewport = {0, 0, kSide, kSide, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    ASSERT_EQ(D3D_SetPerspective(0.8f, 1.0f, 1.0f, 500.0f), D3D_OK);
    const D3DXVECTOR3 eye(80.0f * std::sin(yaw), 45.0f, -80.0f * std::cos(yaw)), at(0.0f, 45.0f, 0.0f),
        up(0.0f, 1.0f, 0.0f);
    D3D_SetView(&eye, &at, &up);
    GetBillboardView().Update();
  }

  void Draw() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    for (int layer = 0; layer < kEffectLayerCount; ++layer) DrawEffects(layer, kEffectAllGroups);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  CEffectArmTable arms_;
};

TEST_F(FxLightPillarPixels, ThePillarStandsAboveThePointFromEverySide) {
  for (const float yaw : {0.0f, 1.1f, 2.4f, 3.9f, 5.3f}) {
    SCOPED_TRACE(yaw);
    effect_test::ResetEffectEngine();
    ASSERT_NO_FATAL_FAILURE(LookFrom(yaw));
    SEffectRequest request;
    request.id = 196;
    request.scale = 8.0f;
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
    effect_census::RunFrames(19, 0.3 / 18.0);
    ASSERT_NO_FATAL_FAILURE(Draw());
    // Rows 8 to 22 show heights of about 55 to 70: lit in the middle, dark well to either side.
    for (int row = 8; row <= 22; row += 7) {
      EXPECT_GT(Brightness(test_support::BackBufferPixel(device_, kSide / 2, row)), 150) << row;
      EXPECT_LT(Brightness(test_support::BackBufferPixel(device_, kSide / 2 - 14, row)), 30) << row;
      EXPECT_LT(Brightness(test_support::BackBufferPixel(device_, kSide / 2 + 14, row)), 30) << row;
    }
  }
}

}  // namespace
