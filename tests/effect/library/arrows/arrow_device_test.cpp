// Id 69 on a headless device: at mid-flight the arrow's model is drawn between the launch point
// and the target, pushed ahead of its path point along the flight, and nowhere else.
#include <gtest/gtest.h>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arrows/arrow.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/recording_effect.h"
#include "tests/model/instance/model_instance_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using test_support::BackBufferPixel;

class FxArrowDevice : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
    effect_test::ResetEffectEngine();
    // The stand-in loader's cube of edge 2 stands for the arrow.
    program_.write("mesh/obj/arrow01.x", "xof 0303txt 0032\n// plain");
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    ModelInstanceTest::TearDown();
  }
};

TEST_F(FxArrowDevice, AtMidFlightTheModelIsDrawnAheadOfTheApexTowardsTheTarget) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 69;
  // Across the 4-unit view at depth 5: a quarter unit a pixel, the launch point at column 2.
  request.position = D3DXVECTOR3(-1.5f, 0.0f, 5.0f);
  request.target = D3DXVECTOR3(1.5f, 0.0f, 5.0f);
  request.scale = 0.25f;
  request.param1 = SEffectParam::FromFloat(1.0f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const auto arrows = effect_census::ListedEffects<CArrow>();
  ASSERT_EQ(arrows.size(), 1u);
  CArrow& arrow = *arrows[0];
  ASSERT_NE(arrow.model, nullptr);
  // The model alone: the head glow would cover the same pixels.
  delete arrow.glow;
  arrow.glow = nullptr;
  arrow.elapsed = 0.5;
  arrow.world = arrow.WorldAt(0.5f);

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, instance_test::kBackground, 1.0f, 0),
            D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_TRUE(arrow.Draw());
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // The cube of half size 0.25 is centred 1.8 x 0.25 ahead of the apex: x 0.2 to 0.7.
  EXPECT_NE(BackBufferPixel(device_, 9, 8), instance_test::kBackground);
  EXPECT_NE(BackBufferPixel(device_, 10, 8), instance_test::kBackground);
  EXPECT_EQ(BackBufferPixel(device_, 2, 8), instance_test::kBackground);
  EXPECT_EQ(BackBufferPixel(device_, 7, 8), instance_test::kBackground);
  EXPECT_EQ(BackBufferPixel(device_, 14, 8), instance_test::kBackground);
  EXPECT_EQ(BackBufferPixel(device_, 9, 2), instance_test::kBackground);
}

}  // namespace
