// Id 409 on a headless device: the rock rises into view, stays while it fades, and is gone from
// 2.45 s on.
#include <gtest/gtest.h>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/crush/crush.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/recording_effect.h"
#include "tests/model/instance/model_instance_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using test_support::BackBufferPixel;

class FxCrushDevice : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
    effect_test::ResetEffectEngine();
    // The stand-in loader's cube stands for the rock.
    program_.write("mesh/obj/crush_break.x", "xof 0303txt 0032\n// plain");
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    ModelInstanceTest::TearDown();
  }

  // The centre pixel after drawing the crush alone at `elapsed`; `drawn` is what its draw says.
  uint32_t CentreAt(CCrush& crush, double elapsed, bool* drawn) {
    crush.elapsed = elapsed;
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, instance_test::kBackground, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    *drawn = crush.Draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return BackBufferPixel(device_, 8, 8);
  }
};

TEST_F(FxCrushDevice, TheRockIsSeenUntilTwoPointFourFiveSeconds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 409;
  // k = 1: the risen rock is centred on the view axis, 4.8 units wide, 9.6 high.
  request.scale = 12.0f / 1.25f;
  request.position = D3DXVECTOR3(0.0f, 3.4f, 5.0f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const auto crushes = effect_census::ListedEffects<CCrush>();
  ASSERT_EQ(crushes.size(), 1u);
  CCrush& crush = *crushes[0];
  ASSERT_NE(crush.model, nullptr);
  ASSERT_TRUE(crush.Update(0.0));
  bool drawn = false;
  EXPECT_EQ(CentreAt(crush, 0.0, &drawn), instance_test::kBackground);  // still below
  EXPECT_TRUE(drawn);
  EXPECT_NE(CentreAt(crush, 1.0, &drawn), instance_test::kBackground);
  EXPECT_NE(CentreAt(crush, 2.2, &drawn), instance_test::kBackground);  // half faded
  EXPECT_EQ(CentreAt(crush, 2.45, &drawn), instance_test::kBackground);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(crush.model, nullptr);
  EXPECT_FALSE(crush.Update(0.0));
}

}  // namespace
