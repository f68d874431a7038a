// Arrows: the path and its pose (P(0.5), a straight-down arrow, the spin count), the timeline of
// sounds, trail points, sparks and the arrival, a flight of no time, and every id through its arm.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arrows/arrow.h"
#include "effect/library/arrows/arrow_arms.h"
#include "effect/library/arrows/arrow_path.h"
#include "effect/library/bursts/explosion.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/vector_expect.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using fx_test::ExpectNear3;
using fx_test::Mapped;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

constexpr float kPi = 3.14159265f;


// The flight fraction f runs one quadratic curve up to 0.5 and a second one after it. The control
// points lie level with the apex, a quarter of the launch-to-target vector to either side: here
// (2, 4) and (6, 4). At f 0.25 the first curve is at its own middle, a quarter of (0, 0) plus half
// of (2, 4) plus a quarter of (4, 4), which is (2, 3).
TEST(FxArrowPath, TwoCurvesMeetAtTheApexWithControlPointsAQuarterOfTheFlightAway) {
  const arrow_path_t path{{0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 0.0f}, {8.0f, 0.0f, 0.0f}};
  const struct {
    float f;
    D3DXVECTOR3 point;
  } cases[] = {{0.0f, {0.0f, 0.0f, 0.0f}}, {0.25f, {2.0f, 3.0f, 0.0f}}, {0.5f, {4.0f, 4.0f, 0.0f}},
               {0.75f, {6.0f, 3.0f, 0.0f}}, {1.0f, {8.0f, 0.0f, 0.0f}}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.f);
    ExpectNear3(path.PointAt(row.f), row.point);
  }
  // Towards the point 0.1 further along the first curve: 0.2 (K - A) + 0.01 (A - 2K + B).
  D3DXVECTOR3 expected(0.4f, 0.76f, 0.0f);
  D3DXVec3Normalize(&expected, &expected);
  ExpectNear3(path.DirectionAt(0.0f), expected);
  // At the end the second curve is carried on past g = 1.
  D3DXVECTOR3 past(0.4f, -0.84f, 0.0f);
  D3DXVec3Normalize(&past, &past);
  ExpectNear3(path.DirectionAt(1.0f), past);
}

using FxArrow = EffectLibraryTest;

TEST_F(FxArrow, AStraightDownArrowIsTurnedHalfRoundAndPushedAheadAlongItsFlight) {
  // Shorter than 1/64 s: no spin.
  CArrow down({0.0f, 10.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, true, 0.01);
  const D3DXMATRIX world = down.WorldAt(0.0f);
  // The model's length is its y axis. Turning it from up to down is a half turn about x, so x
  // keeps its sign while y and z flip, and the size 2 scales all three.
  ExpectNear3(Mapped(world, {0.0f, 1.0f, 0.0f}), {0.0f, -2.0f, 0.0f});
  ExpectNear3(Mapped(world, {1.0f, 0.0f, 0.0f}), {2.0f, 0.0f, 0.0f});
  ExpectNear3(Mapped(world, {0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, -2.0f});
  D3DXVECTOR3 tip;
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVec3TransformCoord(&tip, &origin, &world);
  // The push along the flight starts at 3 sizes: from y 10 down by 6 to y 4. It shrinks to 0.6 of
  // a size at arrival, so the model's origin ends at -1.2, just past the target.
  ExpectNear3(tip, {0.0f, 10.0f - 3.0f * 2.0f, 0.0f});
  // At arrival it is pushed ahead by 0.6 of its size.
  const D3DXMATRIX arrived = down.WorldAt(1.0f);
  D3DXVec3TransformCoord(&tip, &origin, &arrived);
  ExpectNear3(tip, {0.0f, -0.6f * 2.0f, 0.0f}, 1e-4f);

  // Flying straight up needs no turn, so the axes come through unchanged. Up and down are the two
  // directions where a turn axis taken from a cross product with y would have no length.
  CArrow up({0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 1.0f, 0.0f, 0.0f, 0, 0, true, 0.01);
  const D3DXMATRIX upright = up.WorldAt(0.5f);
  ExpectNear3(Mapped(upright, {1.0f, 0.0f, 0.0f}), {1.0f, 0.0f, 0.0f});
  ExpectNear3(Mapped(upright, {0.0f, 1.0f, 0.0f}), {0.0f, 1.0f, 0.0f});
}

TEST_F(FxArrow, ItSpinsTruncSixtyFourTimesTheFlightHalfTurnsAboutItsLength) {
  // The angle is f times trunc(64 x flight) half turns. A flight of 0.5 s has 32, so f 1/64 is a
  // quarter turn (cosine 0) and f 1/32 a half turn (cosine -1). 0.2 s gives 12.8, cut to 12, so f
  // 1/24 is again a quarter turn. 0.015 s gives 0.96, cut to none.
  const struct {
    double flight;
    float f;
    float cosine;  // of the spin angle between the model's x axis with and without the spin
  } cases[] = {{0.5, 1.0f, 1.0f},  {0.5, 1.0f / 64.0f, 0.0f}, {0.5, 1.0f / 32.0f, -1.0f}, {0.2, 1.0f / 24.0f, 0.0f},
               {0.01, 0.7f, 1.0f}, {0.015, 0.9f, 1.0f},       {1.0 / 64.0, 1.0f, -1.0f}};
  const D3DXVECTOR3 from(0.0f, 0.0f, 0.0f), apex(5.0f, 0.0f, 0.0f), to(10.0f, 0.0f, 0.0f);
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.flight << " s at " << row.f);
    const CArrow spinning(from, apex, to, 1.0f, 0.0f, 0.0f, 0, 0, true, row.flight);
    // The same path with a flight too short to spin gives the unspun pose at the same f, so the
    // angle between the two x axes is the spin alone.
    const CArrow still(from, apex, to, 1.0f, 0.0f, 0.0f, 0, 0, true, 0.001);
    const D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 a = Mapped(spinning.WorldAt(row.f), x);
    const D3DXVECTOR3 b = Mapped(still.WorldAt(row.f), x);
    EXPECT_NEAR(D3DXVec3Dot(&a, &b), row.cosine, 1e-4f);
    // The spin is about the arrow's length, so the y axis stays on the flight direction, here +x,
    // whatever the angle.
    ExpectNear3(Mapped(spinning.WorldAt(row.f), {0.0f, 1.0f, 0.0f}), {1.0f, 0.0f, 0.0f});
  }
}

TEST_F(FxArrow, APlainArrowWithoutHitLevelArrivesQuietlyAfterItsOnlySound) {
  fx_test::sound_log_t sounds;
  // The sound log exists before the arrow, so that a sound played by the constructor would be
  // recorded too. The effect list deletes the arrow when it finishes, so the pointer must not be
  // used after the loop; the loop asks the list instead.
  auto* arrow = new CArrow({0.0f, 0.0f, 0.0f}, {5.0f, 3.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 1.0f, 0.2f, 0.0f, 0, 0, true,
                           0.3);
  EXPECT_EQ(arrow->layer, 5);
  effect_census::Collector<CArrow> seen({5});
  seen.Frames(1, 0.0);
  int frames = 0;
  while (!ListedEffects<CArrow>().empty()) {
    // Stops the test instead of looping forever if the arrow does not finish; 50 frames of 0.01 s
    // are expected.
    ASSERT_LT(frames, 100);
    seen.Frames(1, 0.01);
    ++frames;
  }
  EXPECT_EQ(sounds.Names(), std::vector<std::string>{"ef037"});
  EXPECT_TRUE(ListedEffects<CExplode>().empty());
  EXPECT_TRUE(seen.particles.empty());
  EXPECT_EQ(frames, 50);  // flight + 0.2 s
}

// The arrow's streak sparks: primitives along their flight living at most 0.21 s.
size_t StreakSparks() {
  size_t count = 0;
  for (const CPrimitive* spark : Billboards<CPrimitive>(5)) {
    if (spark->alignToAxis && spark->faceCameraAroundAxis && spark->life <= 0.21) ++count;
  }
  return count;
}

TEST_F(FxArrow, StreakSparksStopThreeHundredthsBeforeArrivalWhileTrailPointsGoOn) {
  // Trail 0.4, sparks 3, no arrival burst; flight 0.3 s; trail ticks at 0.03, 0.06 ...
  auto* arrow =
      new CArrow({0.0f, 0.0f, 0.0f}, {5.0f, 3.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 1.0f, 0.4f, 3.0f, 0, 0, false, 0.3);
  ASSERT_NE(arrow->trail, nullptr);
  effect_census::Collector<CArrow> seen({5});
  seen.Frames(1, 0.0);
  // Stopping 1e-9 short of 0.3 keeps the tenth trail tick out of this step. The nine ticks each
  // add one trail point and three sparks, which makes 9 points and 27 sparks.
  seen.Frames(1, 0.3 - 1e-9);  // nine ticks whose tau runs 0, 0.03 ... 0.24: all before 0.27
  EXPECT_EQ(arrow->trail->PointCount(), 9);
  EXPECT_EQ(StreakSparks(), 27u);
  EXPECT_FALSE(arrow->arrived);
  // This step ends just short of 0.36, so it takes the ticks at 0.30 and 0.33 and no third one: 9
  // + 2 = 11 points. Both fall after the sparks' cut-off at 0.27, so the spark count stays at 27.
  seen.Frames(1, 0.06);  // taus 0.3 - 1e-9 and 0.33 - 1e-9: points only
  EXPECT_TRUE(arrow->arrived);
  EXPECT_EQ(arrow->trail->PointCount(), 11);
  EXPECT_EQ(StreakSparks(), 27u);
}

TEST_F(FxArrow, AFlightOfNoTimeArrivesAtItsFirstUpdateOnceAndUnbroken) {
  fx_test::sound_log_t sounds;
  std::unique_ptr<CArrow> arrow(LaunchArcArrow2({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 3.0f, 1.0f, 0.0));
  // Update is called directly, so the test keeps the arrow after it arrives. A plain elapsed /
  // flight would be 0 / 0 here, and the NaN would show in the matrix checked below.
  arrow->Update(0.0);
  EXPECT_TRUE(arrow->arrived);
  EXPECT_EQ(sounds.Count("sb023"), 1u);
  for (const auto& row : arrow->world.m) {
    for (const float value : row) EXPECT_TRUE(std::isfinite(value));
  }
  // A second update well after the arrival must not play the arrival sound again; the arrived flag
  // has to hold.
  arrow->elapsed = 0.1;
  arrow->Update(0.1);
  EXPECT_EQ(sounds.Count("sb023"), 1u);
}

using FxArrowArms = EffectLibraryTest;

TEST_F(FxArrowArms, EveryIdBuildsItsArrowOfTheRightLevelAndPalette) {
  CEffectArmTable arms;
  // The refused second registration must leave the first one's arms in the table, because the same
  // table dispatches all the rows below.
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterArrowArms, arms));
  const struct {
    int32_t id;
    int shot;
    int hit;
    bool energy;
    bool impact;
    bool leaves;
  } cases[] = {
      {69, 1, 0, true, false, false},   {70, 2, 0, true, false, false},   {71, 3, 0, true, false, false},
      {237, 1, 0, false, false, false}, {327, 1, 0, false, false, false}, {238, 2, 0, false, false, false},
      {328, 2, 0, false, false, false}, {239, 3, 0, false, false, false}, {329, 3, 0, false, false, false},
      {274, 1, 0, true, false, false},  {275, 2, 0, true, false, false},  {276, 3, 0, true, false, false},
      {74, 0, 1, false, false, false},  {225, 0, 1, false, false, false}, {265, 0, 1, false, false, false},
      {324, 0, 1, false, false, false}, {75, 0, 2, false, false, false},  {226, 0, 2, false, false, false},
      {245, 0, 2, false, false, false}, {266, 0, 2, false, false, false}, {325, 0, 2, false, false, false},
      {76, 0, 3, false, false, false},  {227, 0, 3, false, false, false}, {267, 0, 3, false, false, false},
      {326, 0, 3, false, false, false}, {379, 0, 3, false, false, false}, {615, 0, 3, false, true, false},
      {271, 0, 1, true, false, false},  {272, 0, 2, true, false, false},  {273, 0, 3, true, false, false},
      {593, 0, 2, false, false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    // Clears what the previous row left listed, so that the single arrow found below belongs to
    // this id.
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    request.target = D3DXVECTOR3(12.0f, 1.0f, 0.0f);
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(0.4f);
    // For the hit ids param2 is the height of the arc: the midpoint's y of 1 plus 3 gives an apex
    // at 4. The shot ids fly level, and for 69 a param2 of 1 selects the energy look instead.
    request.param2 = SEffectParam::FromFloat(row.shot == 0 ? 3.0f : 1.0f);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CArrow*> made = ListedEffects<CArrow>();
    ASSERT_EQ(made.size(), 1u);
    const CArrow& arrow = *made[0];
    EXPECT_EQ(arrow.shot_level, row.shot);
    EXPECT_EQ(arrow.hit_level, row.hit);
    EXPECT_EQ(arrow.energy, row.energy);
    EXPECT_EQ(arrow.impact, row.impact);
    EXPECT_EQ(arrow.leaf_burst, row.leaves);
    // The request carries a float, so the expected value is the widened 0.4f; the double 0.4 is a
    // different number.
    EXPECT_EQ(arrow.flight_time, static_cast<double>(0.4f));
    ExpectNear3(arrow.path.apex, D3DXVECTOR3(6.0f, row.shot == 0 ? 4.0f : 1.0f, 0.0f));
    // Shots flash four muzzle flashes of a fixed size whatever the scale.
    const size_t flashes = row.shot == 0 ? 0u : 4u;
    size_t muzzle = 0;
    for (const CBillboard* billboard : Billboards(5)) {
      // Counted before the first frame, so these are billboards made at launch. Primitives derive
      // from CBillboard and have to be left out by type.
      if (dynamic_cast<const CPrimitive*>(billboard) == nullptr) ++muzzle;
    }
    EXPECT_EQ(muzzle, flashes);
    RunFrames(1, 0.0);
    // 60 frames of 0.02 s are 1.2 s, three times the flight of 0.4 s, which leaves room for what
    // follows the arrival.
    RunFrames(60, 0.02);
    EXPECT_TRUE(ListedEffects<CArrow>().empty());
  }
  effect_test::ResetEffectEngine();
  // Id 69 again without a param2: the energy look depends on that parameter and is off by default.
  SEffectRequest plain;
  plain.id = 69;
  plain.param1 = SEffectParam::FromFloat(0.4f);
  EXPECT_EQ(DispatchEffect(&plain, arms), nullptr);
  ASSERT_EQ(ListedEffects<CArrow>().size(), 1u);
  EXPECT_FALSE(ListedEffects<CArrow>()[0]->energy);
}

}  // namespace
