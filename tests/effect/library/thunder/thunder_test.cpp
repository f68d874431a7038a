// Thunder: the strike grid's cells and timing, the volt's announcing glow and area, the storm's
// fixed layout, the sweeping lightning volt and the cross sparkle.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/lightning/lightning_run.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/library/thunder/thunder.h"
#include "tests/effect/library/effect_census.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

// The tests build thunder effects, advance them by hand or through the effect list, and then judge
// them by the bolts, balls and billboards they leave on that list. The list, the random engine and
// the sound observer are shared by whatever runs, so tests that launch more than once reset the
// engine in between to keep counts from adding up. A negative elapsed time on a spawned effect
// means it is still waiting to start.
const D3DXVECTOR3 kGround(2.0f, 0.0f, -1.0f);

// Runs an effect the list does not drive: its elapsed time, then its update.
bool Step(CEffect& effect, double dt) {
  effect.elapsed += dt;
  // False means the effect has ended; nothing is freed here.
  return effect.Update(dt);
}

using FxThunderStrikes = EffectLibraryTest;

TEST_F(FxThunderStrikes, StrikesEachFreeCellOnceWithAFlashAfterEverySecond) {
  auto* thunder = new CThunder(kGround, 1.0f, 1.0f, 40.0f);
  // The steps add up to 0, 0.005, 0.015, 0.025, 0.125, 0.325, 0.345 and 0.395 s. One strike falls
  // per full 0.01 s, so 0.125 s gives 12, and every second one adds a flash, 12 / 2 = 6. At 0.395
  // s there would be 39, but the free cells run out at 35 and the effect ends.
  const struct {
    double dt;
    size_t strikes;
    size_t flashes;
    bool running;
  } frames[] = {
      {0.0, 0, 0, true},   {0.005, 0, 0, true}, {0.01, 1, 0, true},   {0.01, 2, 1, true},
      {0.1, 12, 6, true},  {0.2, 32, 16, true}, {0.02, 34, 17, true}, {0.05, 35, 17, false},
  };
  for (const auto& frame : frames) {
    SCOPED_TRACE(thunder->elapsed + frame.dt);
    EXPECT_EQ(Step(*thunder, frame.dt), frame.running);
    EXPECT_EQ(ListedEffects<CLightningVolt>().size(), 3 * frame.strikes);
    EXPECT_EQ(ListedEffects<CThunderBall>().size(), frame.strikes);
    EXPECT_EQ(Billboards(5).size(), frame.flashes);
  }
  // One more than the 35 strikes made, and equal to the number of cells in the 6 by 6 grid.
  EXPECT_EQ(thunder->strike_count, 36);
  std::vector<int> struck(36, 0);
  for (const CLightningVolt* bolt : ListedEffects<CLightningVolt>()) {
    // Turns a strike point back into its cell index. For a = 0 the offset is -15: -15 / 6 - 0.5 =
    // -3, and adding 3 gives 0. Rounding absorbs the float error of the division.
    const int a = static_cast<int>(std::lround((bolt->c.x - kGround.x) / 6.0f - 0.5f)) + 3;
    const int b = static_cast<int>(std::lround((bolt->c.z - kGround.z) / 6.0f - 0.5f)) + 3;
    ASSERT_TRUE(a >= 0 && a < 6 && b >= 0 && b < 6);
    ++struck[6 * a + b];
    EXPECT_FLOAT_EQ(bolt->a.y - bolt->c.y, 40.0f);
  }
  for (int cell = 0; cell < 36; ++cell) EXPECT_EQ(struck[cell], cell == CThunder::kReservedCell ? 0 : 3) << cell;
}

TEST_F(FxThunderStrikes, AllCellsTakenFallsBackToTheDisc) {
  auto* thunder = new CThunder(kGround, 1.0f, 1.0f, 40.0f);
  // With no free cell left the strike still comes, but at a point within 18 of the centre, half
  // the grid's width, and strike_count stays as it was.
  for (int32_t& cell : thunder->cells) cell = 1;
  thunder->strike_count = 2;  // odd after no strike: no flash
  EXPECT_TRUE(Step(*thunder, 0.0));
  EXPECT_TRUE(Step(*thunder, 0.01));
  EXPECT_EQ(thunder->strike_count, 2);
  const std::vector<CLightningVolt*> bolts = ListedEffects<CLightningVolt>();
  ASSERT_EQ(bolts.size(), 3u);
  EXPECT_LE(std::hypot(bolts[0]->c.x - kGround.x, bolts[0]->c.z - kGround.z), 18.0f + 1e-4f);
  EXPECT_TRUE(Billboards(5).empty());
}

using FxThunderVolt = EffectLibraryTest;

TEST_F(FxThunderVolt, GlowFadesInUntilTheStrikeHoldsHalfASecondAndFades) {
  new CThunderVolt(kGround, false, 0.5, 0.0, 2.0f);
  const std::vector<CPrimitive*> glows = Billboards<CPrimitive>(5);
  ASSERT_EQ(glows.size(), 1u);
  CPrimitive& glow = *glows[0];
  EXPECT_DOUBLE_EQ(glow.life, 1.5);
  EXPECT_EQ(glow.desc.color, 0xFFC86432u);
  // Alpha rises over the 0.5 s delay, holds until 1.0 s and falls to zero at 1.5 s. At 1.45 s,
  // 0.05 / 0.5 of 255 is left, about 25; the tolerance of 1 covers rounding.
  const struct {
    double time;
    uint32_t alpha;
  } samples[] = {{0.0, 0}, {0.25, 127}, {0.5, 255}, {1.0, 255}, {1.25, 127}, {1.45, 25}};
  for (const auto& sample : samples) {
    glow.elapsed = sample.time;
    // A step of zero recomputes the colour from the elapsed time set just above.
    glow.Update(0.0);
    EXPECT_NEAR(glow.color >> 24, sample.alpha, 1u) << sample.time;
  }
}

TEST_F(FxThunderVolt, WithoutDelayNoGlowAndTheStrikeAtOnce) {
  auto* volt = new CThunderVolt(kGround, true, 0.0, 0.0, 2.0f);
  EXPECT_TRUE(Billboards<CPrimitive>(5).empty());
  for (const CLightningVolt* bolt : ListedEffects<CLightningVolt>()) EXPECT_DOUBLE_EQ(bolt->elapsed, 0.0);
  std::vector<platform::win::RECT> rects;
  // Asked before any update: without a delay the area is reported from the start.
  volt->GetScreenRects(rects);
  EXPECT_EQ(rects.size(), 1u);
}

TEST_F(FxThunderVolt, LivesDelayPlusOneSecondAndReportsTwiceItsWidthOnlyAfterTheStrike) {
  auto* volt = new CThunderVolt(kGround, false, 0.5, 0.0, 2.0f);
  std::vector<platform::win::RECT> rects;
  RunFrames(1, 0.0);
  volt->GetScreenRects(rects);
  EXPECT_TRUE(rects.empty());
  // 0.6 s is past the 0.5 s delay, so the strike has happened and the area is reported.
  RunFrames(60, 0.01);
  volt->GetScreenRects(rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right - rects[0].left, 4);  // carrier half width 1, doubled
  EXPECT_EQ(rects[0].top - rects[0].bottom, 80);
  // The total reaches 1.49 s, just short of the 1.5 s life; the two frames after it pass the end.
  RunFrames(89, 0.01);
  EXPECT_EQ(ListedEffects<CThunderVolt>().size(), 1u);
  RunFrames(2, 0.01);
  EXPECT_TRUE(ListedEffects<CThunderVolt>().empty());
}

using FxThunderStorm = EffectLibraryTest;

// The two vectors run in parallel: entry i of both comes from the same volt, in list order.
struct storm_t {
  std::vector<D3DXVECTOR3> points;
  std::vector<double> staggers;
};

storm_t RunStorm() {
  LaunchThunderStorm(kGround, 3.0f, 0.4);
  storm_t storm;
  for (const CThunderVolt* volt : ListedEffects<CThunderVolt>()) {
    storm.points.push_back(volt->position);
    storm.staggers.push_back(volt->elapsed);
  }
  // The values are copied out before this reset, which keeps the next storm's volts from being
  // counted together with these.
  effect_test::ResetEffectEngine();
  return storm;
}

TEST_F(FxThunderStorm, TwoStormsLieAlikeAndLeaveTheEngineAsItWas) {
  // A copy, not a reference, so that it keeps the state from before the launch.
  const velkor::Xorshift::xorshift128_t before = velkor::global_random_engine();
  const storm_t first = RunStorm();
  const velkor::Xorshift::xorshift128_t between = velkor::global_random_engine();
  const storm_t second = RunStorm();
  const velkor::Xorshift::xorshift128_t after = velkor::global_random_engine();
  for (const auto& engine : {between, after}) {
    EXPECT_EQ(engine.x, before.x);
    EXPECT_EQ(engine.y, before.y);
    EXPECT_EQ(engine.z, before.z);
    EXPECT_EQ(engine.w, before.w);
  }
  ASSERT_EQ(first.points.size(), 16u);
  ASSERT_EQ(second.points.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(first.points[i], second.points[i]);
    EXPECT_EQ(first.staggers[i], second.staggers[i]);
    // The stagger is a volt's starting elapsed time, so each one waits between 0 and just under
    // 1.2 s.
    EXPECT_LE(first.staggers[i], 0.0);
    EXPECT_GT(first.staggers[i], -1.2);
    EXPECT_LE(std::hypot(first.points[i].x - kGround.x, first.points[i].z - kGround.z), 15.0f + 1e-4f);
  }
}

TEST_F(FxThunderStorm, TheEngineIsRestoredWhenTheListIsClearedOrTheBuildIsCutShort) {
  const velkor::Xorshift::xorshift128_t before = velkor::global_random_engine();
  int calls = 0;
  // The third sound empties the list while the storm is still being built, and the ninth aborts
  // the build by an exception. The random engine has to be put back on this path too, not just on
  // a normal return.
  set_effect_sound_observer([&](const char*, int, double) {
    if (++calls == 3) ClearEffects();
    if (calls == 9) throw std::runtime_error("cut short");
  });
  EXPECT_THROW(LaunchThunderStorm(kGround, 3.0f, 0.4), std::runtime_error);
  // The observer holds a reference to the local calls, so it must be removed before the test
  // returns.
  set_effect_sound_observer({});
  const velkor::Xorshift::xorshift128_t& after = velkor::global_random_engine();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.z, before.z);
  EXPECT_EQ(after.w, before.w);
  // Of a full storm's 16 volts at most four remain: the clear dropped the earlier ones and the
  // exception stopped the later ones.
  EXPECT_LE(ListedEffects<CThunderVolt>().size(), 4u);
}

using FxThunderSweep = EffectLibraryTest;

TEST_F(FxThunderSweep, LengthTenLivesAFifthOfASecondWithFiveSegmentRuns) {
  // Lives on the stack and stays off the list, so the test steps it by hand, while the runs it
  // spawns are listed.
  CVoltSweep sweep(kGround, 1.0f, false, 0.0, 0.0f, 10.0f);
  EXPECT_EQ(sweep.listIndex, -1);
  const std::vector<CLightningRun*> runs = ListedEffects<CLightningRun>();
  ASSERT_EQ(runs.size(), 3u);
  for (const CLightningRun* run : runs) {
    EXPECT_EQ(run->pointCount, 5);
    EXPECT_DOUBLE_EQ(run->lifetime, 0.2);
    EXPECT_FLOAT_EQ(run->c.z, kGround.z + 10.0f);
  }
  EXPECT_TRUE(Step(sweep, 0.0));
  EXPECT_TRUE(Step(sweep, 0.1));  // half time: fully open
  std::vector<platform::win::RECT> rects;
  sweep.GetScreenRects(rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].top - rects[0].bottom, 2);  // half height 0.5, doubled
  // 0.19 s is still inside the 0.2 s life; the next step reaches 0.21 s and ends it.
  EXPECT_TRUE(Step(sweep, 0.09));
  EXPECT_FALSE(Step(sweep, 0.02));
}

TEST_F(FxThunderSweep, FanReachDoesNotGrowWithScale) {
  for (const float scale : {0.5f, 4.0f}) {
    SCOPED_TRACE(scale);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.position = kGround;
    request.scale = scale;
    request.param1 = SEffectParam::FromFloat(10.0f);
    CVoltSweep* sweep = LaunchLightningVolt(request, true);
    EXPECT_NE(sweep->listIndex, -1);
    const std::vector<CLightningRun*> runs = ListedEffects<CLightningRun>();
    // Eight fan runs come first in the list, followed by the sweep's own three.
    ASSERT_EQ(runs.size(), 8u + 3u);
    // About 1.57, so the first pair ends 6.28 to 9.42 below the ground point at either scale. The
    // last pair ends level with it and starts 0.06 s later.
    const float unit = 1.7f * std::cos(3.1415927f / 8.0f);
    for (int i = 0; i < 2; ++i) {
      EXPECT_GE(kGround.y - runs[i]->c.y, 4.0f * unit - 1e-4f);
      EXPECT_LE(kGround.y - runs[i]->c.y, 6.0f * unit + 1e-4f);
      EXPECT_DOUBLE_EQ(runs[i]->elapsed, 0.0);
    }
    for (int i = 6; i < 8; ++i) {
      EXPECT_NEAR(runs[i]->c.y, kGround.y, 1e-5f);
      EXPECT_NEAR(runs[i]->elapsed, -0.06, 1e-12);
    }
  }
}

using FxThunderSparkle = EffectLibraryTest;

TEST_F(FxThunderSparkle, HaloTakesAThirdOfTheAlphaAndBothWaitForTheDelay) {
  SpawnCrossSparkle(kGround, 0xC8FFFFFF, 0.5, 2.0f, 0.3f, 0.25);
  const std::vector<CBillboard*> made = Billboards(5);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->desc.color, 0xC8FFFFFFu);
  // 0xC8 is 200; a third of it, cut to a whole number, is 66 or 0x42.
  EXPECT_EQ(made[1]->desc.color, 0x42FFFFFFu);
  EXPECT_FLOAT_EQ(made[1]->desc.width, 0.6f);
  EXPECT_FLOAT_EQ(made[1]->sizeTrack.a[0], 0.8f);
  for (const CBillboard* each : made) {
    EXPECT_DOUBLE_EQ(each->elapsed, -0.25);
    EXPECT_FALSE(each->depthTest);
  }
}

}  // namespace
