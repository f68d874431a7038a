// Laying and springing traps: the set trap's quads, growth and fade (under the update gate),
// its disc darkening the ground with the blend it restores, the ring columns that keep their
// height whatever the scale, the swirl count taken from a request float, the arms' sounds, and
// the order of a rising streak's random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/library_arms.h"
#include "effect/library/trap/ring_columns.h"
#include "effect/library/trap/set_trap.h"
#include "effect/library/trap/web_bursts.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/model/mesh_device_test.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::UpdateAt;

// The set trap is owned by the test and advanced by UpdateAt, which takes the elapsed time and the
// step; the other effects are launched through the arm table or a spawn function and then read
// back from layer 5. There a dynamic_cast to CPrimitive tells rings, swirls and webs from plain
// billboards such as streaks and sparks. Two tests replay random draws against a reference
// generator, and the last one draws the disc on a real device and reads pixels back. The effect
// list, the update mask and the sound observer are shared state, so loops reset the engine for
// each case, and the mask and observer are put back after use.
const D3DXVECTOR3 kGround(1.0f, 0.5f, 2.0f);

using FxSetTrap = EffectLibraryTest;

TEST_F(FxSetTrap, FadeHalfwayGivesWebAndRingAHundredAndTheDiscFiftyAndASecondEndDoesNotRestartIt) {
  std::unique_ptr<CSetTrap> trap(new CSetTrap(kGround, 2.0f));
  EXPECT_EQ(trap->layer, 5);
  EXPECT_TRUE(trap->flags & kEffectListed);
  ASSERT_EQ(trap->quads.size(), 3u);
  // The disc is quad 0 and sits on layer 6; the web and the ring, quads 1 and 2, share layer 5
  // with the trap itself.
  const int layers[] = {6, 5, 5};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(trap->quads[i]->layer, layers[i]);
  EXPECT_TRUE(UpdateAt(*trap, 0.0, 0.0));
  trap->SetAlive(0);
  EXPECT_TRUE(UpdateAt(*trap, 0.1, 0.1));
  // The fade is already 0.1 s in. Neither a second end nor a call with 255 may restart or cancel
  // it, so the next 0.15 s brings it to 0.25 s.
  trap->SetAlive(0);
  trap->SetAlive(255);
  EXPECT_TRUE(UpdateAt(*trap, 0.25, 0.15));
  EXPECT_DOUBLE_EQ(trap->fade_elapsed, 0.25);
  // The fade lasts 0.5 s, so at 0.25 s half the alpha is left: the disc goes from 100 to 50
  // (0x32), the web and ring from 200 to 100 (0x64).
  const uint32_t halfway[] = {0x32FFFFFF, 0x646464C8, 0x646464C8};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(trap->quads[i]->color, halfway[i]) << i;
    EXPECT_EQ(trap->quads[i]->desc.color, halfway[i]) << i;
    EXPECT_FLOAT_EQ(trap->quads[i]->alpha, static_cast<float>(halfway[i] >> 24) / 255.0f);
  }
  // At 0.55 s the fade is over: the update reports the end and alpha stops at zero instead of
  // wrapping round.
  EXPECT_FALSE(UpdateAt(*trap, 0.55, 0.3));
  for (const auto& quad : trap->quads) EXPECT_EQ(quad->color >> 24, 0u);
}

TEST_F(FxSetTrap, QuadsGrowToFullSizeInAFewTenthsEvenWhileFadingAndKeepItUnended) {
  const float s = 2.0f;
  // Full sizes of the disc, the web and the ring, in the order of the quads.
  const float full[] = {s, 0.8f * s, 1.2f * s};
  std::unique_ptr<CSetTrap> trap(new CSetTrap(kGround, s));
  EXPECT_TRUE(UpdateAt(*trap, 0.0, 0.0));
  // Width grows with the square root of time. At this scale full size comes at 0.3 s, so after
  // 0.075 s, a quarter of it, the quads are half as wide.
  EXPECT_TRUE(UpdateAt(*trap, 0.075, 0.075));  // t = 0.0375: sqrt(1/4)
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(trap->quads[i]->width, 0.5f * full[i], 1e-5f);
  std::unique_ptr<CSetTrap> fading(new CSetTrap(kGround, s));
  fading->SetAlive(0);
  // The fade has begun with the growth and is not yet over at 0.3 s, so full width shows that
  // ending a trap does not stop it growing.
  EXPECT_TRUE(UpdateAt(*fading, 0.3, 0.3));
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fading->quads[i]->width, full[i]);
  // Ten seconds of frames: a trap that was not ended keeps running.
  for (int frame = 1; frame <= 600; ++frame) ASSERT_TRUE(UpdateAt(*trap, 0.075 + frame / 60.0, 1.0 / 60.0));
  for (size_t i = 0; i < 3; ++i) {
    // Compared exactly, because growth stops at the full size rather than merely coming close to
    // it.
    EXPECT_EQ(trap->quads[i]->width, full[i]);
    EXPECT_EQ(trap->quads[i]->height, full[i]);
    EXPECT_EQ(trap->quads[i]->position, kGround);
  }
}

TEST_F(FxSetTrap, WhileTheGateExcludesItNeitherTheQuadsNorTheFadeAdvance) {
  std::unique_ptr<CSetTrap> trap(new CSetTrap(kGround, 1.0f));
  trap->SetAlive(0);
  EffectUpdateMask = kEffectAttachedGroup;
  // A trap outside the allowed group still answers true: it is paused, not finished. Its fade
  // clock and its quads' clocks stay at zero.
  EXPECT_TRUE(trap->Update(0.2));
  EXPECT_EQ(trap->fade_elapsed, 0.0);
  for (const auto& quad : trap->quads) {
    EXPECT_EQ(quad->elapsed, 0.0);
    EXPECT_EQ(quad->width, 0.0f);
  }
  // The mask is global, so it is set back; the same trap then takes up its fade from zero.
  EffectUpdateMask = kEffectAllGroups;
  EXPECT_TRUE(trap->Update(0.2));
  EXPECT_DOUBLE_EQ(trap->fade_elapsed, 0.2);
}

TEST_F(FxSetTrap, RingColumnsStandNineHighWhateverTheScale) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  // Scales run from 0.5 to 4, so a column height that followed the scale would show up in the
  // check of the top ring.
  const struct {
    int32_t id;
    float scale;
    size_t rings, streaks;
  } cases[] = {{234, 1.0f, 10, 10}, {235, 3.0f, 10, 20}, {236, 0.5f, 60, 30}, {377, 4.0f, 60, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kGround;
    request.scale = c.scale;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    size_t rings = 0, streaks = 0;
    // Starts below any ring, as the ground lies at 0.5.
    float top = -1.0f;
    for (const CBillboard* made : Billboards(5)) {
      if (dynamic_cast<const CPrimitive*>(made) != nullptr) {
        ++rings;
        top = std::max(top, made->desc.position.y);
        EXPECT_GE(made->desc.width, 0.4f * c.scale);
      } else {
        ++streaks;
        EXPECT_FLOAT_EQ(made->desc.position.y, kGround.y + 1.8f);
        // The streaks' size does follow the scale: 4 * 3 / 6 = 2 for id 235.
        EXPECT_FLOAT_EQ(made->sizeTrack.a[1], 4.0f * c.scale / 6.0f);
      }
    }
    EXPECT_EQ(rings, c.rings);
    EXPECT_EQ(streaks, c.streaks);
    // The highest ring stands at nine tenths of the height, 0.9 * 9 = 8.1, for each scale in the
    // table.
    EXPECT_FLOAT_EQ(top, kGround.y + 8.1f);
  }
}

TEST_F(FxSetTrap, SwirlCountComesFromTheWidenedParamAndIsCapped) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  // The count is the number of whole 0.1 s steps in the duration. As a float 0.7 is slightly below
  // 0.7, so once widened to double it gives 6 and not 7, while 0.3 is slightly above and gives 3.
  // Negative values and NaN give none, and huge or infinite ones stop at 200. Those have to be
  // caught before the conversion, since turning an out-of-range float into an integer is undefined
  // in C++.
  const std::tuple<float, size_t> cases[] = {
      {1.0f, 10}, {0.7f, 6},     {0.3f, 3},
      {0.05f, 0}, {0.0f, 0},     {-1.0f, 0},
      {1.0e9f, 200}, {std::numeric_limits<float>::infinity(), 200}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& [duration, swirls] : cases) {
    SCOPED_TRACE(duration);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = 280;
    request.position = kGround;
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(duration);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    std::vector<const CBillboard*> made_swirls;
    size_t sparks = 0;
    for (const CBillboard* made : Billboards(5)) {
      if (dynamic_cast<const CPrimitive*>(made) != nullptr) {
        made_swirls.push_back(made);
      } else {
        ++sparks;
        EXPECT_EQ(made->positionTrack.b[1], -30.0f);
      }
    }
    // The sparks do not depend on the duration: there are 20 even when no swirl is made.
    EXPECT_EQ(sparks, 20u);
    ASSERT_EQ(made_swirls.size(), swirls);
    // Each swirl starts 0.1 s after the one before, so the last of ten waits 0.9 s.
    if (swirls != 0) { EXPECT_NEAR(made_swirls.back()->elapsed, -0.1 * static_cast<double>(swirls - 1), 1e-12); }
  }
}

TEST_F(FxSetTrap, ArmsPlayTheirSounds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  std::vector<std::tuple<std::string, double>> sounds;
  set_effect_sound_observer([&](const char* name, int, double delay) { sounds.emplace_back(name, delay); });
  using heard_t = std::vector<std::tuple<std::string, double>>;
  // Names and delays in the order they are played; the vectors are compared whole, so a swapped,
  // missing or extra sound fails.
  const std::tuple<int32_t, heard_t> cases[] = {
      {235, {{"ef805", 0.0}, {"ef071", 0.0}, {"ef108", 0.0}}},
      {263, {{"ef805", 0.0}, {"ef071", 0.0}, {"ef108", 0.0}, {"ef107", 0.0}}},
      {278, {{"ef109b", 0.0}, {"ef075", 0.0}, {"ef107", 1.0}}},
      {279, {{"ef107", 0.0}, {"ef075b", 0.0}, {"ef098", 0.0}, {"ef103", 0.0}}},
      {280, {{"ef600", 0.0}}},
  };
  for (const auto& [id, heard] : cases) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    sounds.clear();
    SEffectRequest request;
    request.id = id;
    request.position = kGround;
    // Of these ids only 278 hands back an effect. The pointer owns it and frees it at the end of
    // the pass, before the next case resets the engine.
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
    EXPECT_EQ(held != nullptr, id == 278);
    EXPECT_EQ(sounds, heard);
  }
  // The observer refers to the local sounds, so it may not outlive this test.
  set_effect_sound_observer({});
}

TEST_F(FxSetTrap, WebBurstFlashesWebAndRingWhileSixWebsSpinOpenOneAfterAnother) {
  SpawnSpiderwebBurst(kGround, 2.0f);
  const std::vector<CPrimitive*> quads = Billboards<CPrimitive>(5);
  ASSERT_EQ(quads.size(), 8u);
  // 0.8 and 1.2 times the scale of 2, the same proportions as the set trap's web and ring.
  const float flashes[] = {1.6f, 2.4f};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(quads[i]->desc.width, flashes[i]);
    EXPECT_EQ(quads[i]->life, 1.2);
    EXPECT_EQ(quads[i]->elapsed, 0.0);
    EXPECT_EQ(quads[i]->desc.color, 0xC86464C8u);
  }
  for (size_t i = 0; i < 6; ++i) {
    const CPrimitive& web = *quads[2 + i];
    EXPECT_EQ(web.desc.width, 0.0f);
    EXPECT_EQ(web.sizeTrack.a[0], 3.0f);
    EXPECT_EQ(web.life, 0.6);
    // The last web waits 0.5 s and lives 0.6 s, so it is gone at 1.1 s, shortly before the two
    // flashes end at 1.2 s.
    EXPECT_DOUBLE_EQ(web.elapsed, -0.1 * static_cast<double>(i));
    EXPECT_EQ(web.axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  }
}

TEST(FxSetTrapRandomOrder, FountainSparkScalesAllButItsUpwardSpeed) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "fountain spark", [] { SpawnSwirlSparkFountain(kGround, 16.0f, 0.0); },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 20u);
        const CBillboard& spark = *made.billboards[0];
        // The 16 passed as scale acts on the speeds as a factor of 2; the size, alpha and lifetime
        // below do not use it.
        const float k = 2.0f;
        const float half = 0.1f + 0.4f * reference.Uniform();
        const uint32_t alpha = 140 + reference.U32() % 115;
        const double lifetime = 0.6 + 0.3 * reference.Unit();
        const double yaw = 6.2831855f * reference.UniformBelowOne();
        const double pitch = 6.2831855f * reference.UniformBelowOne();
        // The angles are widened to double for the sines and cosines, and the results cut back to
        // float. The checks below are exact, so the replay has to keep this precision at each
        // step.
        const D3DXVECTOR3 v(static_cast<float>(std::cos(pitch) * std::cos(yaw)), static_cast<float>(std::sin(pitch)),
                            static_cast<float>(std::cos(pitch) * std::sin(yaw)));
        const float m = 5.0f - 4.0f * reference.Uniform();
        const float q = (1.0f + reference.Uniform()) * k;
        // The factor k multiplies only the base climb of 15 to 30. The random direction's share m
        // * v.y is added as it is, whereas the sideways parts are multiplied by q, which lies
        // between 2 and 4.
        const float up = (15.0f * reference.Uniform() + 15.0f) * k + m * v.y;
        // Only the first spark is compared; the other 19 take nine draws each, 171 in all, and are
        // skipped to keep the reference in step.
        reference.Skip(19 * 9);
        EXPECT_EQ(spark.desc.width, half);
        EXPECT_EQ(spark.desc.color, (alpha << 24) | 0x6464C8u);
        EXPECT_EQ(spark.life, lifetime);
        EXPECT_EQ(spark.positionTrack.a[0], m * v.x * q);
        EXPECT_EQ(spark.positionTrack.a[1], up);
        EXPECT_EQ(spark.positionTrack.a[2], m * v.z * q);
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST(FxSetTrapRandomOrder, RisingStreakDrawsItsSpreadBeforeItsDistance) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "rising streak", [] { SpawnRisingStreak(kGround, 2.0f, 9.0f, 1.0f / 3.0f, 0.25); },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 1u);
        const CBillboard& streak = *made.billboards[0];
        const double lifetime = 0.8 + 0.4 * reference.Unit();
        const float a = 6.2831855f * reference.UniformBelowOne();
        // The order of these two draws shows in the result. With draws of 0.25 and then 0.81 the
        // distance is 0.9 * 1.05 * 2 = 1.89; taken the other way round it would be 0.5 * 1.162 * 2
        // = 1.162.
        const float spread = 1.0f + 0.2f * reference.Uniform();  // u''
        // The square root spreads the streaks evenly over the disc's area; without it they would
        // crowd towards the centre.
        const float d = std::sqrt(reference.UniformBelowOne()) * spread * 2.0f;  // u'
        const float climb = (0.8f + 0.8f * reference.Uniform()) * 9.0f;
        EXPECT_EQ(streak.life, lifetime);
        EXPECT_EQ(streak.desc.position.x, kGround.x + d * std::cos(a));
        EXPECT_EQ(streak.desc.position.z, kGround.z + d * std::sin(a));
        EXPECT_EQ(streak.desc.position.y, kGround.y + 9.0f / 5.0f);
        // The track holds the height to reach, not the distance climbed: the start height plus 7.2
        // to 14.4.
        EXPECT_EQ(streak.positionTrack.a[1], streak.desc.position.y + climb);
        EXPECT_EQ(streak.desc.color, 0x646464C8u);
        EXPECT_EQ(streak.elapsed, -0.25);
      }};
  fx_test::RunRandomOrderCase(row);
}

// Seen from above on a 16 x 16 target.
class FxSetTrapDevice : public effect_test::MeshDeviceTest {
 protected:
  void SetUp() override {
    // A fatal assertion in the base only leaves the base's own SetUp; this wrapper stops here as
    // well, so the camera is not set on a device that failed to start.
    ASSERT_NO_FATAL_FAILURE(MeshDeviceTest::SetUp());
    LookStraightDown();
  }
};

TEST_F(FxSetTrapDevice, TheDiscDarkensTheGroundByItsAlphaAndTheBlendIsPutBack) {
  std::unique_ptr<CSetTrap> trap(new CSetTrap(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.5f));
  // Empty quad slots are allowed: the trap is updated and drawn with only the disc left.
  trap->quads[1].reset();  // the web and ring: only the disc is looked at
  trap->quads[2].reset();
  ASSERT_TRUE(UpdateAt(*trap, 0.5, 0.5));
  struct shade_t {
    const char* name;
    double fade;
    uint32_t inside;
  } shades[] = {{"laid", 0.0, 0xFF9B9B9B}, {"half faded", 0.25, 0xFFCDCDCD}};
  for (const shade_t& shade : shades) {
    SCOPED_TRACE(shade.name);
    if (shade.fade > 0.0) {
      trap->SetAlive(0);
      ASSERT_TRUE(UpdateAt(*trap, 0.5 + shade.fade, shade.fade));
    }
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);  // as the layer passes draw
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    // This source and destination pair is what the trap must leave behind after drawing; it is
    // read back at the end of the pass.
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_TRUE(trap->Draw());
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const uint32_t centre = test_support::BackBufferPixel(device_, 8, 8);
    // Blue, green and red are compared one by one, with 1 allowed for rounding in the blend.
    for (int shift : {0, 8, 16}) EXPECT_NEAR((centre >> shift) & 0xFF, (shade.inside >> shift) & 0xFF, 1);
    // The corner keeps the clear colour, so the darkening comes from the disc and not from the
    // whole target.
    EXPECT_EQ(test_support::BackBufferPixel(device_, 0, 0), 0xFFFFFFFFu);
    // Zero is not a valid blend value, so a query that fills in nothing fails the checks below.
    uint32_t source = 0, destination = 0;
    device_->GetRenderState(D3DRS_SRCBLEND, &source);
    device_->GetRenderState(D3DRS_DESTBLEND, &destination);
    EXPECT_EQ(source, static_cast<uint32_t>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(destination, static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
  }
}

}  // namespace
