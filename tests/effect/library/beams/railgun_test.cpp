// Rail gun, thunder beam and planet thunder: the single volley and instant end of a zero
// duration, the pulses of a one-second gun, the mirrored carrier, the beam arms' symmetry and
// end, and the planet thunder's timeline under a requester that runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_request.h"
#include "effect/lightning/lightning_run.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/thunder/thunder.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

// Launches the effects at one muzzle point and compares counts, positions and frame numbers with
// values worked out from their durations. Rail guns come from a request or straight from the
// constructor, and thunder beams from the constructor; the effect list then steps them, except in
// the carrier test, which calls Update itself. The planet thunder is held by the test instead:
// planet_run_t adds each step to its elapsed time, updates it, and then updates the effect list
// that holds its beams and bombs.
const D3DXVECTOR3 kMuzzle(3.0f, 1.0f, 2.0f);

// The duration travels as a float packed into param1, and the facing in the x component of the
// direction.
SEffectRequest RailgunRequest(float duration, float facing) {
  SEffectRequest request;
  request.id = 104;
  request.position = kMuzzle;
  request.scale = 2.0f;
  request.direction.x = facing;
  request.param1 = SEffectParam::FromFloat(duration);
  return request;
}

using FxRailgun = EffectLibraryTest;

TEST_F(FxRailgun, ZeroDurationShootsOneVolleyAndEndsInItsFirstUpdate) {
  CRailgun* gun = LaunchRailgun(RailgunRequest(0.0f, 1.0f));
  // The volleys are already listed when the launch returns, before any frame has run.
  EXPECT_EQ(ListedEffects<CLightningRun>().size(), 8u);
  EXPECT_FLOAT_EQ(gun->position.z, kMuzzle.z - 1.0f);
  RunFrames(1, 0.0);
  EXPECT_TRUE(ListedEffects<CRailgun>().empty());
  EXPECT_TRUE(ListedEffects<CEffectModel>().empty());
}

TEST_F(FxRailgun, OneSecondPulsesUntilNineTenthsAndEndsAtItsDuration) {
  effect_census::Collector<CEffectModel> tubes({});
  LaunchRailgun(RailgunRequest(1.0f, 1.0f));
  // With a duration of 1 s, 0.9 / 0.2 is 4.5, cut to 4 volleys of 8 runs, all made at launch.
  EXPECT_EQ(ListedEffects<CLightningRun>().size(), 4u * 8u);  // trunc(0.9 / 0.2) volleys
  tubes.Frames(1, 0.0);
  int frames = 0;
  while (!ListedEffects<CRailgun>().empty()) {
    // The cap turns a gun that does not end into a failure instead of an endless loop.
    ASSERT_LT(frames, 120);
    tubes.Frames(1, 0.01);
    ++frames;
  }
  // 0.01 has no exact binary form, so the summed clock may reach 1.0 one frame early or late.
  EXPECT_NEAR(frames, 100, 1);
  // 18 tubes over 0.9 s come to one each 0.05 s.
  EXPECT_EQ(tubes.effects.size(), 18u);
}

TEST_F(FxRailgun, FacingsMirrorTheCarrierAboutTheMuzzle) {
  std::vector<platform::win::RECT> left, right;
  auto* backwards = new CRailgun(kMuzzle, 2.0f, false, 1.0, -1.0f, 150.0f);
  // A facing of 0 counts as forwards, the same side as a positive one.
  auto* forwards = new CRailgun(kMuzzle, 2.0f, false, 1.0, 0.0f, 150.0f);
  for (CRailgun* gun : {backwards, forwards}) {
    // Elapsed is set to the end of the step, so each gun sees the time from 0 to 0.5 s, half its
    // duration.
    gun->elapsed = 0.5;
    gun->Update(0.5);
  }
  backwards->GetScreenRects(left);
  forwards->GetScreenRects(right);
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(left[0].right, 3);
  // The width is the last constructor argument times the scale, 150 * 2 = 300, measured from the
  // muzzle's x of 3.
  EXPECT_EQ(left[0].left, 3 - 300);
  EXPECT_EQ(right[0].left, 3);
  EXPECT_EQ(right[0].right, 3 + 300);
  EXPECT_EQ(left[0].top, right[0].top);
  EXPECT_EQ(left[0].bottom, right[0].bottom);
}

using FxRailgunBeam = EffectLibraryTest;

TEST_F(FxRailgunBeam, ArmsArePointSymmetricAndTurnOneAndAHalfTimes) {
  auto* beam = new CThunderBeam(kMuzzle, 0.0f, true, true, 1.0, 0.35f, 20.0f);
  const D3DXVECTOR3 start = beam->SpiralOffset(0.0f);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&start), 0.0f);
  const D3DXVECTOR3 early = beam->SpiralOffset(0.01f);
  EXPECT_GT(early.z, 0.0f);
  EXPECT_NEAR(early.x, 0.0f, 0.05f);
  const D3DXVECTOR3 end = beam->SpiralOffset(1.0f);
  EXPECT_NEAR(end.x, 0.0f, 1e-4f);
  // The arm sets out along +z and ends along -z: one and a half turns leave it on the opposite
  // side, at the full radius of 20.
  EXPECT_NEAR(end.z, -20.0f, 1e-4f);
  RunFrames(1, 0.0);
  RunFrames(20, 1.0 / 60.0);
  for (int i = 0; i < beam->arms[0]->PointCount(); ++i) {
    // Points that mirror each other about the muzzle add up to twice its position, here 6 in x and
    // 4 in z. The index runs over the first arm's points, so both arms must hold equally many.
    const D3DXVECTOR3 sum = beam->arms[0]->points[i] + beam->arms[1]->points[i];
    EXPECT_NEAR(sum.x, 2.0f * kMuzzle.x, 1e-4f);
    EXPECT_NEAR(sum.z, 2.0f * kMuzzle.z, 1e-4f);
  }
  // Without a minimum count the loop above would pass on arms that have no points.
  EXPECT_GT(beam->arms[0]->PointCount(), 8);
}

TEST_F(FxRailgunBeam, FinishesBetweenItsDurationAndSixTenthsLaterThenFadesOut) {
  auto* beam = new CThunderBeam(kMuzzle, 0.0f, false, false, 1.0, 0.4f, 20.0f);
  RunFrames(1, 0.0);
  double time = 0.0;
  while (!beam->finished) {
    // Just above the latest finish accepted below, 1.66 s, so a beam that never finishes stops the
    // test.
    ASSERT_LT(time, 1.7);
    RunFrames(1, 0.01);
    time += 0.01;
  }
  // The small margin absorbs the rounding of a hundred additions of 0.01.
  EXPECT_GE(time, 1.0 - 1e-9);
  EXPECT_LE(time, 1.6 + 0.06);
  const int points = beam->arms[0]->PointCount();
  RunFrames(10, 0.01);
  // Ten frames are 0.1 s, too short for points to age out, so an equal count means a finished beam
  // adds none.
  EXPECT_EQ(beam->arms[0]->PointCount(), points);
  RunFrames(100, 0.01);  // points last 0.7 s, the head glows 1.5 s
  EXPECT_TRUE(ListedEffects<CThunderBeam>().empty());
}

using FxRailgunPlanet = EffectLibraryTest;

// The planet thunder run by its requester beside the effect list.
struct planet_run_t {
  // Owned here and not by the effect list, so nothing but the loop below advances it.
  std::unique_ptr<CPlanetThunderSpark> planet;
  int frames = 0;
  int endFrame = -1;
  std::vector<int> beamFrames;
  int bombFrame = -1;

  explicit planet_run_t(double dt) {
    SEffectRequest request;
    request.id = 105;
    request.position = kMuzzle;
    planet.reset(LaunchPlanetThunder(request));
    bool running = true;
    // Starts at 1 because the first beam is there by frame 0; beamFrames therefore records the
    // second beam onwards.
    int beams = 1;
    while (running && frames < 1000) {
      const double step = frames == 0 ? 0.0 : dt;
      // Elapsed has to include the step before Update runs, since the update treats it as the end
      // of the frame.
      planet->elapsed += step;
      running = planet->Update(step);
      efEffect::UpdateEffects(step);
      if (planet->beam_count != beams) {
        beams = planet->beam_count;
        beamFrames.push_back(frames);
      }
      if (bombFrame < 0 && !ListedEffects<CThunderBomb>().empty()) bombFrame = frames;
      if (!running) endFrame = frames;
      ++frames;
    }
  }
};

TEST_F(FxRailgunPlanet, FourBeamsThenBombsAtOnePointFourAndTheEndAtThreePointTwo) {
  ASSERT_EQ(ListedEffects<CThunderBeam>().size(), 0u);
  planet_run_t run(1.0 / 64.0);  // 0.2 s falls in frame 13, 1.4 s in 90, 3.2 s in 205
  EXPECT_EQ(run.planet->beam_count, 4);
  // Beams follow at 0.2, 0.4 and 0.6 s: 12.8, 25.6 and 38.4 frames, each rounded up.
  EXPECT_EQ(run.beamFrames, (std::vector<int>{13, 26, 39}));
  EXPECT_EQ(run.bombFrame, 90);
  EXPECT_EQ(run.endFrame, 205);
  EXPECT_EQ(ListedEffects<CThunderBomb>().size(), 0u);
  EXPECT_FALSE(run.planet->listIndex >= 0);
}

TEST_F(FxRailgunPlanet, LongFramesStillMakeOneBeamPerUpdate) {
  planet_run_t run(0.5);
  EXPECT_EQ(run.planet->beam_count, 4);
  // Frame 1 already stands at 0.5 s, past the marks at 0.2 and 0.4 s, yet one beam is made; the
  // others wait for frames 2 and 3.
  EXPECT_EQ(run.beamFrames, (std::vector<int>{1, 2, 3}));
}

TEST_F(FxRailgunPlanet, BombsComeInPairsWithTwoExplosions) {
  SEffectRequest request;
  request.position = kMuzzle;
  std::unique_ptr<CPlanetThunderSpark> planet(LaunchPlanetThunder(request));
  // Jumps straight to the bombs' mark without playing the beams' part of the timeline.
  planet->elapsed = 1.4;
  planet->Update(0.01);
  EXPECT_EQ(ListedEffects<CThunderBomb>().size(), 2u);
  const std::vector<CExplode*> explosions = ListedEffects<CExplode>();
  ASSERT_EQ(explosions.size(), 2u);
  EXPECT_FLOAT_EQ(explosions[0]->fireball_size, 6.0f);
  EXPECT_FLOAT_EQ(explosions[1]->start_radius, 2.0f);
  EXPECT_TRUE(explosions[0]->spherical);
  EXPECT_FLOAT_EQ(planet->position.z, kMuzzle.z - 1.0f);
}

}  // namespace
