// The web, smoke spiral and ring marks: the easings and the spiral track at their break points,
// the spiral's first step and draw order, the webs' stagger and sounds, and the rings meeting
// at the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/library/status/poison_cloud.h"
#include "effect/library/status/ring_marks.h"
#include "effect/library/status/smoke_spiral.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(0.5f, 0.0f, -1.5f);

class FxSmokeSpiral : public EffectLibraryTest {
 protected:
  // The observer set by the web test captures a local vector by reference. It must be removed once
  // the test body is over, or a later sound would write to a vector that no longer exists.
  void TearDown() override {
    set_effect_sound_observer({});
    EffectLibraryTest::TearDown();
  }
};

TEST_F(FxSmokeSpiral, EasingsAtTheirBreakPoints) {
  const struct {
    EaseFn ease;
    double t;
    float value;
  } cases[] = {
      {EaseHoldFade, 0.0, 1.0f},       {EaseHoldFade, 0.19, 1.0f},      {EaseHoldFade, 0.4, 0.5f},
      {EaseHoldFade, 0.6, 0.0f},       {EaseHoldFade, 1.0, 0.0f},       {EaseLateRise65, 0.64, 0.0f},
      {EaseLateRise65, 0.65, 0.0f},    {EaseLateRise65, 1.0, 1.0f},     {EaseLateRise30, 0.29, 0.0f},
      {EaseLateRise30, 0.65, 0.5f},    {EaseLateRise30, 1.0, 1.0f},     {EasePulseThenRise, 0.19, 0.0f},
      {EasePulseThenRise, 0.4, 1.0f},  {EasePulseThenRise, 0.8, 1.0f},  {EasePulseThenRise, 1.0, 1.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.ease(c.t), c.value, 1e-6f) << c.t;
  EXPECT_NEAR(EasePulseThenRise(0.6), 0.0f, 1e-6f);
  // The second rise runs from 0.6 to 0.8 as a quarter sine, so its middle is sin(pi / 4), about
  // 0.707, where a straight ramp would give 0.5.
  EXPECT_NEAR(EasePulseThenRise(0.7), std::sin(1.5707963705062866 * 0.5), 1e-6);
}

TEST_F(FxSmokeSpiral, SpiralTrackWindsInAndTheRingsMeetAtTheCentre) {
  const float start[3] = {1.0f, 2.0f, 3.0f};
  // In order: the radius, the final angle and the sweep added to it. The ease scales the radius
  // and the sweep together.
  const float p[3] = {2.0f, 2.09439516f, 6.28318548f};
  float out[3];
  const struct {
    double elapsed;
    float radius;
    float angle;
  } cases[] = {{0.0, 2.0f, 8.37758064f}, {0.4, 2.0f, 8.37758064f}, {0.8, 1.0f, 2.09439516f + 3.14159274f}, {1.2, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_TRUE(TrackSpiral3(out, start, c.elapsed, 2.0, EaseHoldFade, p, nullptr));
    EXPECT_NEAR(out[0], 1.0f + c.radius * std::sin(c.angle), 1e-5f) << c.elapsed;
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_NEAR(out[2], 3.0f + c.radius * std::cos(c.angle), 1e-5f) << c.elapsed;
  }
  PlayRingSpiral(kAt, 1.0f);
  const std::vector<CBillboard*> rings = Billboards(5);
  ASSERT_EQ(rings.size(), 3u);
  // The three rings are stacked 0.25 apart, at 0, 0.25 and 0.5 above the point, in the order they
  // were made.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rings[i]->desc.position.y, kAt.y + 0.25f * static_cast<float>(i));
}

TEST_F(FxSmokeSpiral, SpiralStartsAtItsRadiusFacingTheViewerAndDrawsPerPuff) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "smoke spiral",
      [] { PlaySmokeSpiral(kAt, 3.0f, 12.0f, 6.2831855f, 0.9); },
      [](random_order_t& reference, const made_t& made) {
        struct puff_t {
          float b, rot, a, m, g, rise;
        };
        std::vector<float> sizes;
        std::vector<puff_t> drawn;
        // These loops must repeat the spiral's draws one for one: a size per step, then six values
        // for each of four puffs. Values that no check uses are still drawn, since skipping one
        // would shift every later value.
        for (int i = 0; i < 200; ++i) {
          sizes.push_back(reference.UniformIn(0.8f, 1.2f));
          for (int j = 0; j < 4; ++j) {
            puff_t p;
            p.b = reference.Uniform();
            p.rot = reference.Uniform();
            p.a = reference.UniformBelowOne();
            p.m = reference.Uniform();
            p.g = reference.Uniform();
            p.rise = reference.Uniform();
            drawn.push_back(p);
          }
        }
        // An ASSERT leaves only this lambda, but that is enough to protect the fixed indices
        // below. 200 steps of four puffs make 800, of which the 400 dark ones fill indices 0 to
        // 399.
        ASSERT_EQ(made.billboards.size(), 800u);
        // Layer 2 first in the census: the first dark pair, then the first purple pair on layer 5.
        const CBillboard& dark = *made.billboards[0];
        const CBillboard& mirrored = *made.billboards[1];
        const float k = 1.0f * sizes[0];
        EXPECT_EQ(dark.layer, 2);
        EXPECT_EQ(dark.desc.color, 0xC8000000u);
        EXPECT_EQ(dark.desc.position.z, kAt.z + 12.0f) << "no camera: the spiral lies flat";
        EXPECT_EQ(mirrored.desc.position.z, kAt.z - 12.0f);
        // The comparison is exact, so the factors and their order matter: regrouping them could
        // change the last bit. For b from 0 to 1 the width runs from 0.4 to 0.6 times k.
        EXPECT_EQ(dark.desc.width, (drawn[0].b * 0.200000018f + 0.4f) * k);
        EXPECT_EQ(dark.desc.rotation, drawn[0].rot * 6.2831855f);
        EXPECT_EQ(dark.elapsed, 0.0);
        const CBillboard& purple = *made.billboards[400];
        EXPECT_EQ(purple.layer, 5);
        // Puffs 0 and 1 of a step are the dark pair, so the first purple puff uses drawn[2]. It
        // shares the step's size and is 1.2 times as wide.
        EXPECT_EQ(purple.desc.width, (drawn[2].b * 0.200000018f + 0.4f) * 1.2f * k);
        // Index 399 is a dark puff of the last step, 199. It waits 0.9 * 199 / 200 = 0.8955 s, and
        // the two effects checked below follow at 0.9 s.
        EXPECT_DOUBLE_EQ(made.billboards[399]->elapsed, -0.9 * static_cast<double>(199.0f / 200.0f));
        ASSERT_EQ(made.effects.size(), 2u);
        EXPECT_EQ(made.effects[0]->elapsed, -0.9);
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxSmokeSpiral, WebsFollowOneAnotherWithASoundForEveryOtherWeb) {
  std::vector<std::pair<std::string, double>> heard;
  set_effect_sound_observer([&](const char* name, int, double delay) { heard.emplace_back(name, delay); });
  PlaySpiderWeb(kAt, 1.0f);
  const std::vector<CBillboard*> webs = Billboards(5);
  ASSERT_EQ(webs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(webs[i]->elapsed, -0.07 * static_cast<double>(i));
  // Webs 0, 2 and 4 sound with their own delays, so the third sound comes at 4 * 0.07 = 0.28 s.
  // The fourth entry is the single closing sound, which has no delay.
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0], (std::pair<std::string, double>{"ef044", 0.0}));
  EXPECT_EQ(heard[2].first, "ef044");
  EXPECT_DOUBLE_EQ(heard[2].second, 0.28);
  EXPECT_EQ(heard[3], (std::pair<std::string, double>{"ef048", 0.0}));
}

TEST_F(FxSmokeSpiral, PuffOfSizeZeroStaysWhereItStarts) {
  CBillboard* puff = SpawnThrownSmokePuff(kAt, 0xC8000000, 0.0f, 5.0f, 2, 0.6, 0.0);
  ASSERT_NE(puff, nullptr);
  for (int i = 0; i < 3; ++i) {
    // kAt has non-zero x and z, so zeros in the track can't be coordinates copied from the start
    // point; they mean the puff has no motion at all.
    EXPECT_EQ(puff->positionTrack.a[i], 0.0f);
    EXPECT_EQ(puff->positionTrack.b[i], 0.0f);
  }
}

}  // namespace
