/*
 * Flies fire balls, rotating fire balls and fire shots by hand and checks where they land, how
 * long they live and what they leave on the way. The bolts stay off the effect list, so the tests
 * own them and advance them through RunRaw, which adds the step to the elapsed time and then
 * updates. One group of tests builds bolts directly; the other gets them from the arm table by id,
 * and also shuts the global update mask to see a held shot stand still.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/library/fire/fire_bolt.h"
#include "effect/library/fire/fire_shoot.h"
#include "effect/library/fire/ground_flame.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

// The muzzle is 10 above the ground, which sets the fall in the landing tests.
const D3DXVECTOR3 kMuzzle(1.0f, 10.0f, 4.0f);

// The requester's part: the elapsed time grows by the raw step, the bolt gates it itself.
bool RunRaw(CEffect& effect, double dt) {
  // The time is added before the update, so the effect already sees the end of the frame.
  effect.elapsed += dt;
  return effect.Update(dt);
}

// Frames of `dt` until the effect ends; the time it took.
double RunToEnd(CEffect& effect, double dt) {
  // A first step of zero lets the bolt start before any time counts.
  RunRaw(effect, 0.0);
  double time = 0.0;
  while (RunRaw(effect, dt) && time < 30.0) time += dt;
  // The frame that ends the effect never reaches the loop's addition, so it is added here: a bolt
  // ending on its 50th frame of 0.01 s leaves 0.49 in the sum and returns 0.5. The 30 s limit
  // stops a bolt that would never end.
  return time + dt;
}

class FxBolt : public effect_census::EffectLibraryTest {};

TEST_F(FxBolt, FireBallLandsWhereItsLineMeetsTheGround) {
  struct row_t {
    float dx, dy;
    D3DXVECTOR3 end;
    double duration;
  };
  const row_t rows[] = {
      {0.0f, -1.0f, {1.0f, 0.0f, 3.0f}, 0.5},
      {1.0f, -1.0f, {11.0f, 0.0f, 3.0f}, 0.70710677},
      {-3.0f, -1.0f, {-29.0f, 0.0f, 3.0f}, 1.5811388},
      // Level, upwards or without direction the ground is never met: it ends where it starts.
      {1.0f, 0.0f, {1.0f, 10.0f, 3.0f}, 0.0},
      {1.0f, 2.0f, {1.0f, 10.0f, 3.0f}, 0.0},
      {0.0f, 0.0f, {1.0f, 10.0f, 3.0f}, 0.0},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
    effect_test::ResetEffectEngine();
    CFireBall ball(kMuzzle, row.dx, row.dy, 1.0f, 0xc8c85032, 0.0);
    EXPECT_EQ(ball.listIndex, -1);
    EXPECT_FLOAT_EQ(ball.end.x, row.end.x);
    EXPECT_FLOAT_EQ(ball.end.y, row.end.y);
    EXPECT_FLOAT_EQ(ball.end.z, row.end.z);
    EXPECT_NEAR(ball.duration, row.duration, 1e-6);
    // With no distance to cover, the ball has to end on its first update, even when the step is
    // zero.
    if (row.duration == 0.0) {
      EXPECT_FALSE(RunRaw(ball, 0.0));
      continue;
    }
    // The end is only noticed on a whole frame, so the time may be off by one step of 0.01 s.
    EXPECT_NEAR(RunToEnd(ball, 0.01), row.duration, 0.011);
  }
}

// One puff is due for each 0.025 s passed, however the time is split into frames: a single frame
// of 0.1 s owes four, 3/128 s (about 0.023) owes none and 4/128 s (about 0.031) owes one.
TEST_F(FxBolt, PuffsFollowTheQuarterHundredthsOfGatedTime) {
  struct row_t {
    double dt;
    int frames;
    size_t puffs;
  };
  // Binary steps, so that no boundary is lost to rounding.
  const row_t rows[] = {{0.1, 1, 4}, {1.0 / 128, 13, 4}, {1.0 / 128, 3, 0}, {1.0 / 128, 4, 1}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.dt << " x" << row.frames);
    effect_test::ResetEffectEngine();
    CRotateFireBall ball(kMuzzle, 0.25f, 1.0f, 0.0);
    // The ball's own billboards are counted first and subtracted later, so only puffs remain.
    const size_t ballOnly = Billboards(5).size();
    RunRaw(ball, 0.0);
    for (int i = 0; i < row.frames; ++i) RunRaw(ball, row.dt);
    EXPECT_EQ(Billboards(5).size() - ballOnly, row.puffs);
  }
}

TEST_F(FxBolt, RotatingBallStartsAboveOrBelowAndTurnsItsWay) {
  for (const float turn : {0.25f, -0.25f}) {
    SCOPED_TRACE(turn);
    CRotateFireBall ball(kMuzzle, turn, 1.0f, 0.0);
    RunRaw(ball, 0.0);
    RunRaw(ball, 0.3);
    const D3DXVECTOR3 at = ball.carrier->position;
    EXPECT_LT(at.x - kMuzzle.x, 0.0f);
    // Multiplying by the turn covers both directions in one check: a positive turn must put the
    // ball above the muzzle and a negative one below it.
    EXPECT_GT((at.y - kMuzzle.y) * turn, 0.0f);
  }
}

TEST_F(FxBolt, FireShotDefaultsAndLandsOnTheGroundUnderAnArc) {
  // With zeros passed, the shot falls back to a flight of 1 s over 20 units, from x 1 to 21, at
  // the muzzle's height.
  CFireShoot straight(kMuzzle, 0xc8643296, 1.0f, 1.0f, 0.0f, 0.0, 0.0f, false, 0.0);
  EXPECT_EQ(straight.duration, 1.0);
  EXPECT_FLOAT_EQ(straight.end.x, 21.0f);
  EXPECT_FLOAT_EQ(straight.end.y, 10.0f);
  EXPECT_NEAR(RunToEnd(straight, 0.05), 1.0, 0.051);

  CFireShoot arc(kMuzzle, 0xc8643296, 1.0f, 1.0f, 10.0f, 0.5, 3.0f, false, 0.0);
  // The arced shot comes down to the ground at height 0, and its carrier is moved by a position
  // track.
  EXPECT_FLOAT_EQ(arc.end.y, 0.0f);
  EXPECT_TRUE(arc.carrier->trackMask & kTrackPosition);
}

TEST_F(FxBolt, ShotWithFlamesEndsOnlyAfterBothFlames) {
  CFireShoot shot(kMuzzle, 0xc8643296, 1.0f, 2.0f, 10.0f, 0.5, 3.0f, true, 0.0);
  ASSERT_EQ(shot.ground_flames.size(), 2u);
  EXPECT_EQ(shot.ground_flames[0]->aim, 1.0f);
  EXPECT_EQ(shot.ground_flames[1]->aim, -1.0f);
  EXPECT_EQ(shot.ground_flames[0]->flame_count, 3);
  EXPECT_FLOAT_EQ(shot.ground_flames[0]->scale, 1.0f);
  EXPECT_DOUBLE_EQ(shot.ground_flames[0]->elapsed, -0.4);
  const double lived = RunToEnd(shot, 0.05);
  // Lit 0.1 s before the landing at 0.5 s, three flames last 0.2 + 0.8 s.
  EXPECT_NEAR(lived, 1.4, 0.051);
}

class FxBoltArms : public effect_census::EffectLibraryTest {
 protected:
  void SetUp() override {
    EffectLibraryTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  CEffectArmTable arms_;
};

TEST_F(FxBoltArms, EveryIdHandsItsBoltBackUnlisted) {
  for (const int32_t id : {96, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 142, 158}) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = id;
    request.position = kMuzzle;
    request.direction.x = 1.0f;
    request.param1 = SEffectParam::FromFloat(-0.5f);
    request.param2 = SEffectParam::FromFloat(5.0f);
    // The bolt comes back unlisted, so the caller owns it and this pointer deletes it.
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms_));
    auto* bolt = dynamic_cast<CFireBolt*>(held.get());
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->listIndex, -1);
    // This picks out 96, 114 to 117, 142 and 158 as shots; 110 to 113 and 118 to 120 are the other
    // bolts.
    EXPECT_EQ(dynamic_cast<CFireShoot*>(bolt) != nullptr, id < 110 || (id > 113 && id < 118) || id > 120);
    // The static cast is reached only after the dynamic cast has shown that the bolt is a shot. Of
    // these ids only 117 carries ground flames.
    EXPECT_EQ(dynamic_cast<CFireShoot*>(bolt) != nullptr && !static_cast<CFireShoot*>(bolt)->ground_flames.empty(),
              id == 117);
  }
}

TEST_F(FxBoltArms, HeldShotFreezesWhileTheGateIsShut) {
  SEffectRequest request;
  request.id = 117;
  request.position = kMuzzle;
  request.direction.x = 1.0f;
  request.param2 = SEffectParam::FromFloat(5.0f);
  std::unique_ptr<CEffect> held(DispatchEffect(&request, arms_));
  auto* shot = dynamic_cast<CFireShoot*>(held.get());
  ASSERT_NE(shot, nullptr);
  RunRaw(*shot, 0.0);
  RunRaw(*shot, 0.1);
  const D3DXVECTOR3 before = shot->carrier->position;
  const size_t particles = Billboards(5).size();
  const double flameAge = shot->ground_flames[0]->elapsed;
  // Only the scenario group may now update, which holds this shot back. RunRaw still adds to its
  // elapsed time, so position, puffs and flames must depend on the gated time instead.
  EffectUpdateMask = kEffectScenarioGroup;
  RunRaw(*shot, 0.1);
  EXPECT_EQ(shot->carrier->position, before);
  EXPECT_EQ(Billboards(5).size(), particles);
  EXPECT_EQ(shot->ground_flames[0]->elapsed, flameAge);
  // The mask is global and keeps its value until it is set again; once it is open, the next step
  // must move the shot.
  EffectUpdateMask = kEffectAllGroups;
  RunRaw(*shot, 0.1);
  EXPECT_NE(shot->carrier->position, before);
}

}  // namespace
