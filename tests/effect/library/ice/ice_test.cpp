// Ice needles and their column, blizzard streams, the glaciation, the ice crystals, the needle
// row and the black hole: timelines, counts from request floats, and every id through its arm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/library/ice/black_hole.h"
#include "effect/library/ice/blizzard.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/ice/ice_arms.h"
#include "effect/library/ice/ice_crystals.h"
#include "effect/library/ice/ice_needle_row.h"
#include "effect/library/ice/ice_needles.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;
using fx_test::sound_log_t;

// Off the origin in x and z, so a result that left out the ground point would miss its expected
// value, while y at zero lets heights be read directly.
const D3DXVECTOR3 kGround(2.0f, 0.0f, -1.0f);

// Steps one effect by hand, without the engine's list. The time is added before Update runs, so
// Update sees an elapsed time that already includes dt, and the result is true while the effect
// goes on.
bool Step(CEffect& effect, double dt) {
  effect.elapsed += dt;
  return effect.Update(dt);
}

using FxIceNeedle = EffectLibraryTest;

// The steps add up to 0, 0.17, 0.19, 0.37, 1.15 and 1.17 s, bracketing each event from both sides:
// the second burst falls between 0.17 and 0.19, the third is out by 0.37, and the end lies between
// 1.15 and 1.17. That fits bursts 0.18 s apart with the last one standing for 0.8 s, 0.36 + 0.8 =
// 1.16.
TEST_F(FxIceNeedle, BurstsGrowTowardsTheFullScaleAlongTheAimAndTheEffectEndsAfterTheLastNeedle) {
  sound_log_t sounds;
  CIceNeedle needle(kGround, 3, false, 0.0, 1.0f, 2.0f);
  const struct {
    double dt;
    int bursts;
    bool running;
  } frames[] = {{0.0, 1, true}, {0.17, 1, true}, {0.02, 2, true}, {0.18, 3, true}, {0.78, 3, true}, {0.02, 3, false}};
  for (const auto& frame : frames) {
    SCOPED_TRACE(needle.elapsed + frame.dt);
    EXPECT_EQ(Step(needle, frame.dt), frame.running);
    EXPECT_EQ(needle.bursts_spawned, frame.bursts);
  }
  // One sound for each burst, so a burst made twice would show here even if the counter were
  // right.
  EXPECT_EQ(sounds.Count("ef051"), 3u);
  // The rectangles: half width sz, standing 0.8 aim sz past the burst point.
  const float sizes[3] = {4.0f / 3.0f, 5.0f / 3.0f, 2.0f};
  // The expected sizes climb in thirds to the full scale of 2: 4/3, 5/3, 6/3. The size is asserted
  // first because the loop indexes three entries.
  ASSERT_EQ(needle.needle_rects.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const float sz = sizes[k];
    if (needle.needle_rects[k] == nullptr) continue;  // ended after its 0.8 s
    EXPECT_FLOAT_EQ(needle.needle_rects[k]->desc.width, sz);
    // The distance along the aim uses the burst's own size, not the sum of the earlier ones. For k
    // = 1 and sz = 5/3 this is 2 + 2.5 + 1.333 = 5.833; for k = 2 and sz = 2 it is 2 + 6 + 1.6 =
    // 9.6.
    EXPECT_NEAR(needle.needle_rects[k]->desc.position.x, kGround.x + 1.5f * sz * k + 0.8f * sz, 1e-5f);
  }
}

// The aim is zero here, so this also covers a needle that has no direction to walk in.
TEST_F(FxIceNeedle, OneBurstEndsAtEightTenthsPlayingTheShatterSoundInItsLastUpdate) {
  sound_log_t sounds;
  CIceNeedle needle(kGround, 1, false, 0.0, 0.0f, 1.0f);
  EXPECT_TRUE(Step(needle, 0.0));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(Step(needle, 0.1));
  EXPECT_EQ(sounds.Count("ef095"), 0u);
  // Seven steps of 0.1 reach about 0.7. The small excess in this step carries the sum past 0.8
  // even if the repeated additions came out slightly low.
  EXPECT_FALSE(Step(needle, 0.1000001));
  EXPECT_EQ(sounds.Count("ef095"), 1u);
  ASSERT_EQ(needle.needle_rects.size(), 1u);
}

// The fraction is cut towards zero, so 2.9 gives 2, -2.9 gives -2 and -0.5 gives 0, and the result
// stays within -64 to 64. The rows with 1e10 and -3e9 lie outside int32_t, so the limit has to be
// applied before the conversion, which is undefined for such values. NaN compares false with
// everything and needs its own answer, the second argument.
TEST_F(FxIceNeedle, CountsFromRequestFloatsAreCappedAndNaNIsItsOwnDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value;
    int32_t nanCount;
    int32_t expected;
  } cases[] = {{2.9f, 0, 2},       {-2.9f, 0, -2},    {1e10f, 0, 64},         {-3e9f, 0, -64},
               {nan, 0, 0},        {nan, 1, 1},       {64.5f, 1, 64},         {-0.5f, 0, 0}};
  for (const auto& row : cases) EXPECT_EQ(NeedleCountOf(row.value, row.nanCount), row.expected) << row.value;

  SEffectRequest request;
  request.position = kGround;
  request.direction.x = 0.5f;
  // A negative count turns the row round: -3 becomes three bursts with the aim of 0.5 flipped to
  // -0.5.
  request.param1 = SEffectParam::FromFloat(-3.0f);
  std::unique_ptr<CIceNeedle> backwards(LaunchIceNeedle(request));
  EXPECT_EQ(backwards->burst_count, 3);
  EXPECT_FLOAT_EQ(backwards->aim, -0.5f);
  // The launched needle is not on the engine's list, so the unique_ptr is its one owner and may
  // delete it.
  EXPECT_EQ(backwards->flags & kEffectListed, 0u);
  // With NaN the launcher falls back to one burst and leaves the sign of the aim alone.
  request.param1 = SEffectParam::FromFloat(nan);
  std::unique_ptr<CIceNeedle> unset(LaunchIceNeedle(request));
  EXPECT_EQ(unset->burst_count, 1);
  EXPECT_FLOAT_EQ(unset->aim, 0.5f);
}

// The column is returned to the caller, while the needles it makes are found on the engine's list.
// Each needle starts with a negative elapsed time, which is its delay.
TEST_F(FxIceNeedle, SpecialColumnStacksEighteenNeedleEffectsFromTheTopRowDown) {
  SEffectRequest request;
  request.position = kGround;
  request.scale = 2.0f;
  std::unique_ptr<CIceSpecial> column(LaunchIceSpecial(request));
  const std::vector<CIceNeedle*> needles = ListedEffects<CIceNeedle>();
  ASSERT_EQ(needles.size(), 18u);
  for (const CIceNeedle* needle : needles) {
    // Recovers the row from the delay of 0.04 s per row; rounding absorbs the floating-point
    // error. A needle at -0.12 is in row 3 and is expected at (5 - 3) / 5 x 60 = 24 above the
    // ground, and row 0, the first to start, is at the full 60.
    const int row = static_cast<int>(std::lround(-needle->elapsed / 0.04));
    EXPECT_NEAR(needle->position.y, kGround.y + (5 - row) / 5.0f * 60.0f, 1e-4f);
    EXPECT_EQ(needle->burst_count, 1);
  }
  EXPECT_EQ(column->flags & kEffectListed, 0u);
  std::vector<platform::win::RECT> rects;
  EXPECT_TRUE(Step(*column, 0.0));
  column->GetScreenRects(rects);
  ASSERT_EQ(rects.size(), 1u);
  // The column is still running at 1.1 s and has ended by 1.2 s.
  EXPECT_TRUE(Step(*column, 1.1));
  EXPECT_FALSE(Step(*column, 0.1));
}

using FxBlizzard = EffectLibraryTest;

// The request sets only an id and a position, so no lifetime is asked for. The ring and the three
// sounds come from the dispatch itself, before any update.
TEST_F(FxBlizzard, OwnedStreamWithNoLifetimeEndsAtItsFirstUpdateWithoutSpawning) {
  SEffectRequest request;
  request.id = 100;
  request.position = kGround;
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterIceArms(arms));
  sound_log_t sounds;
  std::unique_ptr<CEffect> stream(DispatchEffect(&request, arms));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef077b", "ef117c", "ef121"}));
  // Counted before the first step, so that the comparison after it shows whether that update added
  // particles.
  const size_t ring = Billboards(5).size();
  EXPECT_EQ(ring, 1u);
  EXPECT_FALSE(Step(*stream, 0.0));
  EXPECT_EQ(Billboards(5).size(), ring);
}

// The stream is left to the engine's list, so the test does not delete it. A frame of 1/60 s
// covers 1.67 hundredths, so some frames owe one set and others two; over 60 frames that makes
// about 100 glows and 400 streaks.
TEST_F(FxBlizzard, ListedStreamSpawnsFourStreaksAndAGlowPerHundredthWhateverTheFrameRate) {
  auto* stream = new CBlizzard(kGround, true, true, 3.0, 0.0, 1.0f, 1.0f);
  EXPECT_EQ(stream->layer, 16);
  effect_census::Collector<CBlizzard> seen({5});
  seen.Frames(1, 0.0);
  // A frame of zero length makes nothing, because spawning depends on time that has passed and not
  // on the number of updates.
  EXPECT_TRUE(seen.particles.empty());
  seen.Frames(60, 1.0 / 60.0);
  const std::vector<CBillboard*> made = seen.Of<CBillboard>(5);
  size_t streaks = 0;
  // The third texture coordinate tells the two kinds apart: 0.25 marks a streak, and the rest are
  // counted as glows.
  for (const CBillboard* particle : made) streaks += particle->desc.uv[2] == 0.25f ? 1 : 0;
  EXPECT_EQ(streaks, 4 * (made.size() - streaks));
  // The ratio of four to one is exact, but the number of sets may be off by one, since sixty
  // additions of 1/60 need not land exactly on 1.
  EXPECT_NEAR(static_cast<double>(made.size() - streaks), 100.0, 1.0);
}

// Ids 697 and 698 make as many streams as 681 and 682 but neither rings nor sounds.
TEST_F(FxBlizzard, SetsMakeTheirStreamsAndRingsThenTheirSounds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterIceArms(arms));
  const struct {
    int32_t id;
    size_t streams;
    size_t rings;
    std::vector<std::string> sounds;
  } cases[] = {{681, 2, 2, {"ef077b", "ef117c", "ef121"}},
               {682, 4, 4, {"ef077b", "ef117c", "ef121", "ef075"}},
               {697, 2, 0, {}},
               {698, 4, 0, {}}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    // The counts below cover the whole engine, so what the previous row made has to go first.
    effect_test::ResetEffectEngine();
    sound_log_t sounds;
    SEffectRequest request;
    request.id = row.id;
    request.position = kGround;
    // A set has no single effect to hand back, so the dispatch returns null and its streams are
    // found on the list.
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    EXPECT_EQ(ListedEffects<CBlizzard>().size(), row.streams);
    EXPECT_EQ(Billboards(5).size(), row.rings);
    EXPECT_EQ(sounds.Names(), row.sounds);
  }
}

// The parameters are read as start angle, start radius and rise. With an angle of 60 degrees and a
// radius of 6 the path starts at x = 1 + 6 x 0.866 = 6.196 and z = 3 + 6 x 0.5 = 6, and it ends on
// the base point in x and z with y = 2 + 5 = 7.
TEST_F(FxBlizzard, FrostVortexPullsSixArmsOfPuffsInTurningTwiceAndRising) {
  const float p[3] = {3.14159265f / 3.0f, 6.0f, 5.0f};
  const float base[3] = {1.0f, 2.0f, 3.0f};
  float out[3];
  TrackSpiralIn(out, base, 0.0, 0.8, EaseLinear, p, nullptr);
  EXPECT_NEAR(out[0], base[0] + 6.0f * std::sin(p[0]), 1e-5f);
  EXPECT_FLOAT_EQ(out[1], base[1]);
  EXPECT_NEAR(out[2], base[2] + 6.0f * std::cos(p[0]), 1e-5f);
  TrackSpiralIn(out, base, 0.8, 0.8, EaseLinear, p, nullptr);
  EXPECT_NEAR(out[0], base[0], 1e-6f);
  EXPECT_FLOAT_EQ(out[1], base[1] + 5.0f);
  EXPECT_NEAR(out[2], base[2], 1e-6f);

  sound_log_t sounds;
  LaunchFrostVortex(kGround, 1.0f);
  EXPECT_EQ(ListedEffects<CEffectModel>().size(), 10u);
  const std::vector<CBillboard*> puffs = Billboards(2);
  // Six arms of 50 puffs, stored arm by arm. Index 49 is the last puff of the first arm, delayed
  // by 49 x 0.02 = 0.98 s, and index 50 opens the second arm, turned by a sixth of a circle. The
  // order of creation matters to these checks.
  ASSERT_EQ(puffs.size(), 300u);
  EXPECT_DOUBLE_EQ(puffs[49]->elapsed, -0.98);
  EXPECT_EQ(puffs[50]->positionTrack.callback, &TrackSpiralIn);
  EXPECT_FLOAT_EQ(puffs[50]->positionTrack.a[0], 3.14159265f / 3.0f);
  const std::vector<CBillboard*> sparkles = Billboards(5);
  ASSERT_EQ(sparkles.size(), 25u);
  // The sparkles wait 0.4 s and then follow 0.04 s apart, so the last one starts at 1.36 s.
  EXPECT_DOUBLE_EQ(sparkles[24]->elapsed, -(0.4 + 0.04 * 24));
  EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef048", "ef075", "ef098", "ef112", "ef077"}));
}

using FxGlaciation = EffectLibraryTest;

// At one crystal per hundredth, all 25 stand after about 0.25 s. A duration of 0.6 s leaves time
// for that and 0.2 s does not, so the second row stays without the shatter sounds.
TEST_F(FxGlaciation, ShatterSoundsOnlyWhenEveryCrystalStandsBeforeTheDuration) {
  const struct {
    double duration;
    size_t shatterSounds;
  } cases[] = {{0.6, 1}, {0.2, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.duration);
    effect_test::ResetEffectEngine();
    sound_log_t sounds;
    auto* glaciation = new CGlaciation(kGround, row.duration, 0.0, 1.0f);
    RunFrames(1, 0.0);
    int frames = 0;
    // The frame limit keeps the test from hanging if the glaciation never leaves the list.
    while (!ListedEffects<CGlaciation>().empty() && frames < 1000) {
      RunFrames(1, 0.01);
      ++frames;
    }
    // The effect outlives its duration by 1.9 s: 0.6 s gives 250 frames and 0.2 s gives 210. One
    // frame of tolerance covers the rounding of the summed steps.
    EXPECT_NEAR(frames, (row.duration + 1.9) / 0.01, 1.0);
    EXPECT_EQ(sounds.Count("ef806"), row.shatterSounds);
    EXPECT_EQ(sounds.Count("ef803"), row.shatterSounds);
    (void)glaciation;
  }
}

// The time reaches 0.055 s for five crystals, then 0.255 s after three frames of 1/15 s. Each of
// those frames covers more than six hundredths, so several crystals have to be made in one update
// for the count to reach 25.
TEST_F(FxGlaciation, CrystalsComeOnePerHundredthUpToTwentyFiveEvenInALongFrame) {
  auto* glaciation = new CGlaciation(kGround, 1.3, 0.0, 0.5f);
  RunFrames(1, 0.0);
  EXPECT_EQ(glaciation->crystal_count, 0);
  RunFrames(1, 0.055);
  EXPECT_EQ(glaciation->crystal_count, 5);
  RunFrames(1, 1.0 / 15.0);
  RunFrames(1, 1.0 / 15.0);
  RunFrames(1, 1.0 / 15.0);
  EXPECT_EQ(glaciation->crystal_count, 25);
}

TEST_F(FxGlaciation, ScreenAreaIsFixedFromScaleOneAndGrowsBelowIt) {
  CGlaciation wide(kGround, 1.3, 0.0, 1.0f);
  CGlaciation small(kGround, 1.3, 0.0, 0.5f);
  // These two live on the stack, so they are taken off the engine's list, which must not keep
  // pointers to them.
  for (CGlaciation* glaciation : {&wide, &small}) glaciation->Unregister();
  std::vector<platform::win::RECT> rects;
  wide.GetScreenRects(rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right - rects[0].left, 200);
  EXPECT_EQ(small.carrier->desc.pivotY, 1.0f);
  EXPECT_FLOAT_EQ(small.carrier->sizeTrack.a[0], 6.0f);
  // At the full duration there is no screen area any more. The vector is emptied first, so that
  // the check sees only what the second call adds.
  wide.elapsed = 1.3;
  rects.clear();
  wide.GetScreenRects(rects);
  EXPECT_TRUE(rects.empty());
}

TEST_F(FxGlaciation, DirectionsRiseFromTheLevelRingToTheUprightCrystal) {
  // The table starts with the upright crystal at index 0 and ends with the level ring at 19 to 24.
  // Index 4 stands at 45 degrees, where y is 0.707, and all 25 entries are unit length.
  const D3DXVECTOR3* directions = GlaciationDirections();
  EXPECT_FLOAT_EQ(directions[0].y, 1.0f);
  for (int i = 0; i < CGlaciation::kCrystalCount; ++i) {
    EXPECT_NEAR(std::hypot(std::hypot(directions[i].x, directions[i].y), directions[i].z), 1.0f, 1e-6f) << i;
  }
  for (int i = 19; i < 25; ++i) EXPECT_NEAR(directions[i].y, 0.0f, 1e-7f) << i;
  EXPECT_NEAR(directions[4].y, std::sin(3.14159265 / 4.0), 1e-6);
}

TEST_F(FxGlaciation, IceRainStartsItsGlaciationASecondLateWithItsOpeningSounds) {
  sound_log_t sounds;
  LaunchIceRain(kGround, 1.0f);
  const std::vector<CGlaciation*> glaciations = ListedEffects<CGlaciation>();
  ASSERT_EQ(glaciations.size(), 1u);
  // A negative elapsed time is a delay, and it matches the delay of 1.0 passed with the last two
  // sounds, so sight and sound start together.
  EXPECT_DOUBLE_EQ(glaciations[0]->elapsed, -1.0);
  EXPECT_FLOAT_EQ(glaciations[0]->scale, 1.3f);
  // Guards the two reads back from the end, which would be out of range on a shorter log.
  ASSERT_GE(sounds.calls.size(), 2u);
  const auto last = sounds.calls.end();
  EXPECT_EQ(*(last - 2), (std::pair<std::string, double>{"ef376", 1.0}));
  EXPECT_EQ(*(last - 1), (std::pair<std::string, double>{"ef051", 1.0}));
}

using FxIceCrystals = EffectLibraryTest;

TEST_F(FxIceCrystals, MarchMakesAllSixStepsInOneLongFrameAndEndsWithSoundsBySize) {
  const struct {
    float size;
    std::vector<std::string> end;
  } cases[] = {{0.45f, {"ef095", "ef376"}},
               {0.6f, {"ef095", "ef376", "ef806"}},
               {0.75f, {"ef095", "ef376", "ef806", "ef803"}}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.size);
    effect_test::ResetEffectEngine();
    CIce march(kGround, D3DXVECTOR3(0.0f, 0.0f, 1.0f), 4.5f, row.size);
    march.Unregister();
    EXPECT_TRUE(Step(march, 0.0));
    sound_log_t sounds;
    // All six steps fall due in this one update, and the march must finish them and its end sounds
    // before it returns false. Each step uses 3 x 3 tilts, so the index ends at 54.
    EXPECT_FALSE(Step(march, 0.85));
    EXPECT_EQ(march.step, 6);
    EXPECT_EQ(march.tilt_index, 6 * 3 * 3);
    std::vector<std::string> tail = sounds.Names();
    std::vector<std::string> end;
    for (const std::string& name : tail) {
      // Keeps only the four end sounds, in order and with repeats, so one of them played during
      // the steps would also fail the comparison.
      if (name == "ef095" || name == "ef376" || name == "ef806" || name == "ef803") end.push_back(name);
    }
    EXPECT_EQ(end, row.end);
  }
}

TEST_F(FxIceCrystals, ClusterCountAboveNineIsNineAndSoundsPlayEvenForNone) {
  const int32_t counts[] = {9, 20, 1000};
  size_t made = 0;
  for (int32_t count : counts) {
    effect_test::ResetEffectEngine();
    SpawnIceCluster(kGround, count, 6.0f, false);
    const size_t now = Billboards(5).size();
    // The first count, 9, sets the number that 20 and 1000 have to match. The later check that it
    // is above zero keeps three empty clusters from passing.
    if (made == 0) made = now;
    EXPECT_EQ(now, made) << count;
  }
  EXPECT_GT(made, 0u);
  effect_test::ResetEffectEngine();
  sound_log_t sounds;
  // A negative count makes no crystals, yet the whole list of sounds is still played.
  SpawnIceCluster(kGround, -1, 6.0f, true);
  EXPECT_TRUE(Billboards(5).empty());
  EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef376", "ef051", "ef095", "ef376", "ef806"}));
}

using FxIceNeedleRow = EffectLibraryTest;

TEST_F(FxIceNeedleRow, SizeAndCountFollowTheScaleAndTheRowFollowsTheFacing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rows fit one needle for every 5 of scale, held between 1 and 64, with a size of 3 + 0.5 x
  // count: scale 25 gives 5 needles of 5.5, and 1e9 gives 64 of 35. NaN, a negative scale and 4.9
  // all land on the least, one needle of 3.5. The facing is an angle whose sine is x and cosine is
  // z.
  const struct {
    float scale;
    float facing;
    uint32_t count;
    float size;
    D3DXVECTOR3 direction;
  } cases[] = {{4.9f, 0.0f, 1, 3.5f, {0.0f, 0.0f, 1.0f}},
               {10.0f, 3.14159265f / 2.0f, 2, 4.0f, {1.0f, 0.0f, 0.0f}},
               {25.0f, 0.0f, 5, 5.5f, {0.0f, 0.0f, 1.0f}},
               {1e9f, 0.0f, 64, 35.0f, {0.0f, 0.0f, 1.0f}},
               {nan, 0.0f, 1, 3.5f, {0.0f, 0.0f, 1.0f}},
               {-20.0f, 0.0f, 1, 3.5f, {0.0f, 0.0f, 1.0f}}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.scale);
    SEffectRequest request;
    request.position = kGround;
    request.scale = row.scale;
    request.direction.x = row.facing;
    std::unique_ptr<CIceNeedle2> needles(LaunchIceNeedleRow(request));
    // The unique_ptr deletes the row, so the engine's list must not hold it as well.
    needles->Unregister();
    EXPECT_EQ(needles->needle_count, row.count);
    EXPECT_FLOAT_EQ(needles->size, row.size);
    EXPECT_NEAR(needles->direction.x, row.direction.x, 1e-6f);
    EXPECT_NEAR(needles->direction.z, row.direction.z, 1e-6f);
  }
}

// Needles fall due every 0.05 s, so a step of 0.21 owes four at once. Each brings two rings, and
// its place in the batch delays them by 0.08 s: 0, 0.08, 0.16 and 0.24. Without that delay the
// rings of one long frame would all open together.
TEST_F(FxIceNeedleRow, LongFrameMakesEveryDueNeedleWithItsRingsHeldBackByItsPlaceInTheBatch) {
  sound_log_t sounds;
  CIceNeedle2 row(kGround, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 4.0f, 5);
  row.Unregister();
  EXPECT_TRUE(Step(row, 0.0));
  EXPECT_EQ(row.needles_spawned, 0u);
  EXPECT_TRUE(Step(row, 0.21));
  EXPECT_EQ(row.needles_spawned, 4u);
  std::vector<double> ringDelays;
  for (const CPrimitive* ring : Billboards<CPrimitive>(5)) {
    // The life of 0.4 s picks out the rings among the other primitives of this layer.
    if (ring->life == 0.4) ringDelays.push_back(-ring->elapsed);
  }
  EXPECT_EQ(ringDelays, (std::vector<double>{0.0, 0.0, 0.08, 0.08, 0.16, 0.16, 0.24, 0.24}));
  EXPECT_EQ(sounds.Count("ef051"), 4u);
  EXPECT_TRUE(Step(row, 0.04));
  EXPECT_EQ(row.needles_spawned, 5u);
  // This brings the time to 0.69 s, just short of the end at 0.7 s, and the closing sound has been
  // played once by then.
  EXPECT_TRUE(Step(row, 0.44));
  EXPECT_EQ(sounds.Count("ef376"), 1u);
  EXPECT_FALSE(Step(row, 0.02));  // past 0.5 + 4 x 0.05
}

using FxBlackHole = EffectLibraryTest;

// The second frame takes a hole started at 0 to 0.0167 s, across the mark at 0.01, so it bursts.
// One started at 0.02 is already beyond the mark and never crosses it, and one with no lifetime
// ends in the first frame, before reaching it.
TEST_F(FxBlackHole, BurstsInTheUpdateReachingAHundredthUnlessItStartsPastIt) {
  const struct {
    double start;
    double lifetime;
    bool burst;
    bool running;
  } cases[] = {{0.0, 1.0, true, true}, {0.02, 1.0, false, true}, {0.0, 0.0, false, false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.start);
    effect_test::ResetEffectEngine();
    auto* hole = new CBlackHole(kGround, 2.0f, row.lifetime, row.start);
    // Keeps the hole alive after it finishes, because its flags are read afterwards. The test then
    // has to unregister and delete it itself.
    hole->flags |= kEffectKeepOnFinish;
    RunFrames(1, 0.0);
    if (row.running) RunFrames(1, 1.0 / 60.0);
    EXPECT_EQ(ListedEffects<CThunderBall>().size(), row.burst ? 1u : 0u);
    EXPECT_EQ(Billboards(5).size() + Billboards(6).size() > 0, row.burst);
    EXPECT_EQ((hole->flags & kEffectListed) != 0, row.running);
    hole->Unregister();
    delete hole;
  }
}

// Types 7 and 0 share the sphere colour and differ only in the circle, while type 3 uses one
// colour for both. The colours are written as alpha, red, green, blue.
TEST_F(FxBlackHole, GlowColoursByTypeDifferForTypeSevenAndOthers) {
  const struct {
    int32_t type;
    uint32_t sphere;
    uint32_t circle;
  } cases[] = {{7, 0xA0FFFFFF, 0xFF3232C8}, {0, 0xA0FFFFFF, 0xA06464C8}, {3, 0xA064F064, 0xA064F064}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.type);
    effect_test::ResetEffectEngine();
    LaunchGlowSphere(kGround, row.type, 2.0f);
    std::vector<CBillboard*> glows = Billboards(5);
    ASSERT_EQ(glows.size(), 30u * 6u + 3u);
    EXPECT_EQ(glows.front()->desc.color, row.sphere);
    // Clears the sphere's 183 glows, which would otherwise be counted with the circle's 63.
    effect_test::ResetEffectEngine();
    LaunchGlowCircle(kGround, row.type, 2.0f);
    glows = Billboards(5);
    ASSERT_EQ(glows.size(), 60u + 3u);
    EXPECT_EQ(glows.front()->desc.color, row.circle);
  }
}

TEST_F(FxBlackHole, RandomBlinkShowsOnEvenDraws) {
  for (int i = 0; i < 8; ++i) {
    // Looks one draw ahead without using it up. The copy keeps the engine's state while a number
    // is drawn, and the second swap puts that state back, so the blink draws the same number
    // again. An even draw shows and an odd one hides, and each round moves the engine on by the
    // blink's own draw.
    auto copy = velkor::global_random_engine();
    std::swap(copy, velkor::global_random_engine());
    const uint32_t next = velkor::random_u32();
    std::swap(copy, velkor::global_random_engine());
    EXPECT_EQ(EaseRandomBlink(0.5), (next & 1u) == 0 ? 1.0f : 0.0f);
  }
}

using FxIceArms = EffectLibraryTest;

TEST_F(FxIceArms, EveryIdIsTakenOnceAndHandsBackTheEffectsItsRequesterOwns) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterIceArms(arms));
  // The second registration is meant to fail, and capturing stderr keeps its message out of the
  // test output. The capture has to be ended again by reading it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RegisterIceArms(arms));
  testing::internal::GetCapturedStderr();
  // The two flags give three kinds of ownership: null means that the engine's list holds what was
  // made, returned and listed means that the caller only gets a look at it, and returned but
  // unlisted means that the caller must step and delete it.
  const struct {
    int32_t id;
    bool returned;
    bool listed;
  } cases[] = {{49, false, false},  {99, true, false},   {100, true, false},  {101, true, true},   {107, true, true},
               {128, false, false}, {145, true, false},  {146, true, true},   {147, true, true},   {149, true, false},
               {190, false, false}, {336, false, false}, {337, false, false}, {338, false, false}, {488, false, false},
               {535, false, false}, {536, false, false}, {537, false, false}, {565, false, false}, {667, false, false},
               {668, false, false}, {669, false, false}, {678, false, false}, {681, false, false}, {682, false, false},
               {686, false, false}, {688, false, false}, {697, false, false}, {698, false, false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kGround;
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(1.0f);
    CEffect* made = DispatchEffect(&request, arms);
    EXPECT_EQ(made != nullptr, row.returned);
    if (made == nullptr) {
      // A null result alone could also mean that nothing happened, so at least one effect or
      // billboard must exist.
      EXPECT_FALSE(ListedEffects<CEffect>().empty() && Billboards(5).empty() && Billboards(2).empty());
    } else {
      EXPECT_EQ((made->flags & kEffectListed) != 0, row.listed);
      if (!row.listed) {
        // Starts with a frame of zero length, as the other tests do, and gives up after 400 frames
        // if the effect does not end by itself.
        for (int frame = 0; frame < 400 && Step(*made, frame == 0 ? 0.0 : 0.01); ++frame) {
        }
        delete made;
      }
    }
    // Lets what the engine holds run for 3 s, so the later updates of these effects are exercised
    // too, not just their launch.
    RunFrames(300, 0.01);
  }
}

}  // namespace
