// The galaxy ball: its disc made once, pre-aged, in the update crossing 0.01 s; three crackle
// bolts per crossed interval in a long frame and none once the crackle is over; and what the
// blue and golden versions launch.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/large_spells/galaxy_ball.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxGalaxyBall : public fx_test::SkillEffectTest {};

// The disc is one quad in layer 2 and three in layer 5. The sum counts the disc alone only while
// no other effect has put quads in those layers.
size_t DiscQuads() { return Billboards(2).size() + Billboards(5).size(); }

TEST_F(FxGalaxyBall, DiscIsMadeOnceAgedByTheBallsTime) {
  CGalaxyBall* ball = new CGalaxyBall(3.0, kAt, 10.0f, true);
  EXPECT_TRUE(UpdateAt(*ball, 0.005, 0.005));
  EXPECT_EQ(DiscQuads(), 0u);
  // The step runs from 0.005 to 0.025 and crosses 0.01. The quads take the ball's full age of
  // 0.025, not the 0.015 since the crossing.
  EXPECT_TRUE(UpdateAt(*ball, 0.025, 0.02));
  ASSERT_EQ(DiscQuads(), 4u);
  ASSERT_EQ(Billboards(2).size(), 1u);
  for (const CBillboard* quad : Billboards(5)) {
    EXPECT_EQ(quad->elapsed, 0.025);
    EXPECT_FALSE(quad->depthTest);
  }
  EXPECT_EQ(Billboards(2)[0]->desc.color, 0xC8000000u);
  // A later update must not make a second disc, so the count stays at four.
  EXPECT_TRUE(UpdateAt(*ball, 0.05, 0.025));
  EXPECT_EQ(DiscQuads(), 4u);
  delete ball;
}

TEST_F(FxGalaxyBall, CrackleMakesThreeBoltsPerCrossedInterval) {
  const struct {
    double elapsed, dt;
    size_t bolts;
    bool alive;
  } rows[] = {
      // u = 1 / 1.8, interval 0.2166...: four ticks in the first second.
      {1.0, 1.0, 12, true},
      // Past growth the interval is 0.15: 2.7 / 0.15 = 18 against 2.4 / 0.15 = 16.
      {2.7, 0.3, 6, true},
      // From 0.98 D - 0.2 = 2.74 on the ball only waits for its end.
      {2.95, 0.2, 0, true},
      {3.0, 0.05, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.elapsed);
    effect_test::ResetEffectEngine();
    // The ball is a local variable, so it is taken off the effects list at once; the engine then
    // never reaches an object that dies with the loop pass.
    CGalaxyBall ball(3.0, kAt, 10.0f, false);
    ball.Unregister();
    // In the third row the step starts at 2.95 - 0.2 = 2.75, already past 2.74, so no interval is
    // crossed although the ball still lives.
    EXPECT_EQ(UpdateAt(ball, row.elapsed, row.dt), row.alive);
    EXPECT_EQ(ListedEffects<CLightningVolt>().size(), row.bolts);
  }
}

TEST_F(FxGalaxyBall, VersionsDifferInChargeTimeBallsAndColours) {
  const struct {
    int32_t id;
    double duration;
    bool cool;
    uint32_t moteColour;
  } rows[] = {{424, 3.0, true, 0xB46450DCu}, {665, 2.0, false, 0xB4C8B450u}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    Dispatch(row.id, kAt, 2.0f);
    const std::vector<CGalaxyBall*> balls = ListedEffects<CGalaxyBall>();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->duration, row.duration);
    EXPECT_EQ(balls[0]->size, 10.0f);
    EXPECT_EQ(balls[0]->centre.y, kAt.y + 12.0f);
    // The ball's delay scales with its duration: 0.7 s for the version of 3 s and about 0.47 s for
    // the one of 2 s.
    EXPECT_DOUBLE_EQ(balls[0]->elapsed, -0.7 * row.duration / 3.0);
    // The strikes come at nine tenths of the duration, 2.7 s or 1.8 s after the cast, each up to
    // 0.2 s later.
    const double strike = 0.9 * row.duration;
    const std::vector<CThunderBall*> strikes = ListedEffects<CThunderBall>();
    ASSERT_EQ(strikes.size(), 16u);
    for (const CThunderBall* thunder : strikes) {
      EXPECT_EQ(thunder->cool, row.cool);
      EXPECT_LE(-thunder->elapsed, strike + 0.2);
      EXPECT_GE(-thunder->elapsed, strike);
    }
    EXPECT_EQ(ListedEffects<CLightningVolt>().size(), 48u);
    EXPECT_EQ(ListedEffects<CConcentrate>().size(), 2u);
    size_t motes = 0;
    // The motes share layer 5 with whatever else the cast puts there, so they are counted by their
    // colour, which differs between the versions.
    for (const CBillboard* quad : Billboards(5)) motes += quad->desc.color == row.moteColour ? 1 : 0;
    EXPECT_EQ(motes, 100u);
    EXPECT_EQ(sounds.calls.size(), 8u);
  }
}

TEST_F(FxGalaxyBall, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterGalaxyBallArms, arms));
}

}  // namespace
