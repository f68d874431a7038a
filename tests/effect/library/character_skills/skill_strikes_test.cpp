// The skill strikes: the fire storm's column timing and its cap, the god power's wait, strike,
// sparks and tubes, the orbiting pivot of the knife wind slash, the shear quads and blast, the
// fire-spiral sword puffs, the random draws of the rising smoke, the god-power sparks and the
// stone thrust, and every id played through the dispatcher.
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
#include "effect/effect_sound.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/character_skills/god_power.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/character_skills/knife_skill_04.h"
#include "effect/library/character_skills/knife_slash_series.h"
#include "effect/library/library_arms.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/rising_smoke.h"
#include "effect/library/hits/shear_hits.h"
#include "effect/library/character_skills/stone_thrust.h"
#include "effect/library/character_skills/sword_skill_04.h"
#include "effect/library/character_skills/sword_skill_05.h"
#include "effect/library/thrusts/thrust_hits.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// Unequal coordinates with one negative, so swapped axes or a lost sign show up.
const D3DXVECTOR3 kAt(2.0f, 0.5f, -1.0f);

using FxSkillStrikes = EffectLibraryTest;
using FxSkillStrikeModels = effect_census::EffectLibraryDeviceTest;

TEST_F(FxSkillStrikeModels, FireStormEndsAfterItsClimbAndMakesOnlyTheBurstsDueBeforeThen) {
  // The end times agree with 0.4 s plus 0.004 s per swirl: 36 swirls give 0.544, 5 give 0.42,
  // which lies between 0.41 and 0.43, and none gives 0.4. The totals are 36 times the scale cut to
  // a whole number, so 36 / 7 = 5.14 becomes 5.
  const struct {
    float scale;
    int32_t total;
    double last_alive, first_ended;
    int32_t bursts;
  } cases[] = {{1.0f, 36, 0.54, 0.544, 5}, {1.0f / 7.0f, 5, 0.41, 0.43, 4}, {0.0f, 0, 0.38, 0.4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // Clears what the previous case made, since the counts below cover the whole engine.
    effect_test::ResetEffectEngine();
    std::unique_ptr<CFireStorm> storm(new CFireStorm(kAt, false, c.scale));
    EXPECT_EQ(storm->swirl_total, c.total);
    // An update of zero length makes the opening waves but no swirls.
    EXPECT_TRUE(UpdateAt(*storm, 0.0, 0.0));
    EXPECT_EQ(storm->swirl_count, 0);
    EXPECT_EQ(ListedEffects<CEffectModel>().size(), 3u);  // the opening waves
    double e = 0.0;
    // Steps of 0.02 s stop short of the last moment alive. The update after the loop takes the
    // remainder, so the frame lengths still add up to the elapsed time.
    while (e + 0.02 < c.last_alive) {
      e += 0.02;
      ASSERT_TRUE(UpdateAt(*storm, e, 0.02)) << e;
    }
    EXPECT_TRUE(UpdateAt(*storm, c.last_alive, c.last_alive - e));
    // The swirls are complete before the storm ends, so the final frame has none left to add.
    EXPECT_EQ(storm->swirl_count, c.total);
    EXPECT_FALSE(UpdateAt(*storm, c.first_ended, c.first_ended - c.last_alive));
    EXPECT_EQ(storm->burst_count, c.bursts);
  }
}

TEST_F(FxSkillStrikes, FireStormSwirlsFiveStepsAndThreeTonguesPerTickAndOneFrameCanCarryTheLateBurst) {
  std::unique_ptr<CFireStorm> storm(new CFireStorm(kAt, true, 1.0f));
  EXPECT_TRUE(UpdateAt(*storm, 0.0, 0.0));
  // The opening billboards are counted first, so the difference below holds the two ticks' work
  // alone.
  const size_t before = Billboards(5).size();
  EXPECT_TRUE(UpdateAt(*storm, 0.04, 0.04));
  EXPECT_EQ(storm->swirl_count, 10);
  // 10 steps of three swirls and 6 smoke tongues; the burst is not due yet.
  EXPECT_EQ(Billboards(5).size() - before, 36u);
  // One frame runs from 0.04 s to 0.61 s, past the end at 0.544 s. The swirls stop at their total
  // of 36, but the bursts are counted up to the frame's own time, giving 6 where short steps gave
  // 5.
  EXPECT_FALSE(UpdateAt(*storm, 0.61, 0.57));
  EXPECT_EQ(storm->swirl_count, 36);
  EXPECT_EQ(storm->burst_count, 6);
}

TEST_F(FxSkillStrikes, FireStormScaleFromTheRequestIsCapped) {
  // Converting NaN, infinity or an oversized float to an integer is undefined in C++, so the scale
  // has to be bounded before the conversion. NaN and negative scales come out as no swirls, the
  // huge ones as the cap.
  const std::tuple<float, int32_t> cases[] = {{1.0e9f, CFireStorm::kMostSwirls},
                                              {std::numeric_limits<float>::infinity(), CFireStorm::kMostSwirls},
                                              {std::numeric_limits<float>::quiet_NaN(), 0},
                                              {-3.0f, 0}};
  for (const auto& [scale, total] : cases) {
    SCOPED_TRACE(scale);
    std::unique_ptr<CFireStorm> storm(new CFireStorm(kAt, false, scale));
    EXPECT_EQ(storm->swirl_total, total);
  }
  std::unique_ptr<CFireStorm> huge(new CFireStorm(kAt, false, 1.0e9f));
  EXPECT_TRUE(UpdateAt(*huge, 0.0, 0.0));
  // Swirls follow the frame length, not the elapsed time: jumping to 1.0 s with a 0.02 s frame
  // adds one tick of five.
  EXPECT_TRUE(UpdateAt(*huge, 1.0, 0.02));
  EXPECT_EQ(huge->swirl_count, 5);
  // The end goes by elapsed time even though few swirls were made. At 0.4 s plus 0.004 s per
  // swirl, ending by 40.5 s allows a cap of at most 10025.
  EXPECT_FALSE(UpdateAt(*huge, 40.5, 0.02));
}

TEST_F(FxSkillStrikeModels, GodPowerStrikesAfterItsConesThenMakesItsSparksAndTubes) {
  // The strike falls 0.15 s per cone after the start: 6 cones give 0.9 and 2 give 0.3. The second
  // direction has length 2, so the axis check below also proves that it is normalised.
  const std::tuple<int32_t, double, D3DXVECTOR3> cases[] = {{6, 0.9, D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
                                                            {2, 0.3, D3DXVECTOR3(0.0f, 0.0f, 2.0f)}};
  for (const auto& [cones, strike, direction] : cases) {
    SCOPED_TRACE(cones);
    effect_test::ResetEffectEngine();
    std::unique_ptr<CGodPower> power(new CGodPower(kAt, direction, cones, 2.0f));
    std::vector<CEffectModel*> made = ListedEffects<CEffectModel>();
    ASSERT_EQ(made.size(), static_cast<size_t>(cones));
    // Cones are delayed by 0.15 s one after another, so the last of six waits 0.75 s.
    EXPECT_DOUBLE_EQ(made.back()->elapsed, -0.15 * (cones - 1));
    // One frame before the strike there must be no hit yet. The frame that reaches it makes the
    // hit and at least one spark.
    EXPECT_TRUE(UpdateAt(*power, strike - 0.02, 0.02));
    EXPECT_TRUE(ListedEffects<CHitThrust2>().empty());
    EXPECT_TRUE(UpdateAt(*power, strike, 0.02));
    ASSERT_EQ(ListedEffects<CHitThrust2>().size(), 1u);
    EXPECT_TRUE(ListedEffects<CHitThrust2>()[0]->blue);
    EXPECT_GE(power->spark_count, 1);
    double e = strike;
    bool alive = true;
    // The elapsed time advances inside the call. Forty frames, or 0.8 s, bound the loop, so an
    // effect that failed to end fails the check below instead of hanging.
    for (int frame = 0; frame < 40 && alive; ++frame) alive = UpdateAt(*power, e += 0.02, 0.02);
    EXPECT_FALSE(alive);
    EXPECT_EQ(power->spark_count, 24);
    EXPECT_EQ(power->tube_count, 3);
    // Still one hit after the later frames, so the strike is not repeated.
    EXPECT_EQ(ListedEffects<CHitThrust2>().size(), 1u);
    // The tubes close in on the point from the point itself when the strike points straight up.
    made = ListedEffects<CEffectModel>();
    // Only the power is updated here, so its cones do not play out and still stand ahead of the
    // three tubes in the list.
    ASSERT_EQ(made.size(), static_cast<size_t>(cones) + 3u);
    const D3DXVECTOR3 unit = direction / D3DXVec3Length(&direction);
    // With scale 2 the other direction starts the tubes 1.6 along the strike. The exact comparison
    // with 1.0f works because the direction comes straight from the literals above.
    const D3DXVECTOR3 from = direction.y == 1.0f ? kAt : kAt + 1.6f * unit;
    for (size_t i = static_cast<size_t>(cones); i < made.size(); ++i) {
      EXPECT_EQ(made[i]->start.position, from);
      EXPECT_EQ(made[i]->axis, unit);
      EXPECT_EQ(made[i]->positionTrack.p[1], kAt.y);
    }
  }
}

TEST_F(FxSkillStrikes, OrbitPivotCirclesOnceAtRadiusHalf) {
  // These are angles, not a point: pi/2 and 5pi/2 lie one whole turn apart. The array a gives the
  // radius.
  const float base[2] = {D3DX_PI / 2.0f, 5.0f * D3DX_PI / 2.0f};
  const float a[2] = {0.5f, 0.5f};
  const std::tuple<double, float, float> cases[] = {
      {0.0, 0.5f, 0.0f}, {0.075, 0.0f, 0.5f}, {0.15, -0.5f, 0.0f}, {0.225, 0.0f, -0.5f}, {0.3, 0.5f, 0.0f}};
  for (const auto& [elapsed, x, y] : cases) {
    SCOPED_TRACE(elapsed);
    // Filled with a value off the circle, so a callback that wrote nothing would fail.
    float out[2] = {9.0f, 9.0f};
    EXPECT_TRUE(TrackOrbitPivot(out, base, elapsed, 0.3, EaseLinear, a, nullptr));
    // The samples are a quarter turn apart, 0.3 / 4 = 0.075 s. Sines and cosines of float angles
    // miss zero slightly, hence the tolerance.
    EXPECT_NEAR(out[0], x, 2e-7f);
    EXPECT_NEAR(out[1], y, 2e-7f);
  }
  float out[2];
  // At twice the duration the callback must still report success. The output is not checked there.
  EXPECT_TRUE(TrackOrbitPivot(out, base, 0.6, 0.3, EaseLinear, a, nullptr));
}

TEST_F(FxSkillStrikes, KnifeWindSlashTurnsOnceBackwardsAndItsBurstWaitsAheadOfTheAttacker) {
  SpawnKnifeSkill04(kAt, 2.0f, D3DX_PI / 2.0f);
  const std::vector<CPrimitive*> slash = Billboards<CPrimitive>(5);
  ASSERT_EQ(slash.size(), 1u);
  EXPECT_EQ(slash[0]->pivotTrack.callback, &TrackOrbitPivot);
  // The pivot fields carry the two angles of the orbit, the same pair the orbit test passes as
  // base, and must be read together with the TrackOrbitPivot callback.
  EXPECT_FLOAT_EQ(slash[0]->desc.pivotX, D3DX_PI / 2.0f);
  EXPECT_FLOAT_EQ(slash[0]->desc.pivotY, 5.0f * D3DX_PI / 2.0f);
  EXPECT_FLOAT_EQ(slash[0]->desc.rotation, D3DX_PI);
  // The rotation goes from pi to pi - 2pi = -pi, so the quad turns once in the negative direction.
  EXPECT_FLOAT_EQ(slash[0]->rotationTrack.a[0], D3DX_PI - kFullTurn);
  EXPECT_FALSE(slash[0]->depthTest);
  const std::vector<CKnifeSkill04*> bursts = ListedEffects<CKnifeSkill04>();
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_DOUBLE_EQ(bursts[0]->elapsed, -0.15);
  // A yaw of pi/2 faces +x, so the burst lies 1.6 along x, 0.8 per unit of scale, while z stays
  // put.
  EXPECT_NEAR(bursts[0]->position.x, kAt.x + 1.6f, 1e-6f);
  EXPECT_NEAR(bursts[0]->position.z, kAt.z, 1e-6f);
  // The whole burst in its first update: the slash, 8 rings, the sparks around and 32 glows
  // besides what the glow burst throws.
  EXPECT_FALSE(bursts[0]->Update(0.0));
  size_t glows = 0;
  // The glows are recognised by colour, and the slash found earlier is excluded by its pointer.
  for (const CBillboard* made : Billboards(5)) glows += made->desc.color == 0xC86464C8 && made != slash[0] ? 1 : 0;
  EXPECT_EQ(glows, 32u);
}

TEST_F(FxSkillStrikes, ShearQuadsAreThreeQuartersOfTheCutAndSizeZeroStaysInvisible) {
  for (const float size : {0.4f, 0.0f}) {
    SCOPED_TRACE(size);
    effect_test::ResetEffectEngine();
    std::unique_ptr<CShearHit> hit(new CShearHit(kAt, size));
    // The constructor makes no billboards. The first Update makes them and ends the effect in the
    // same call.
    EXPECT_TRUE(Billboards(5).empty());
    EXPECT_FALSE(hit->Update(0.0));
    std::vector<CBillboard*> quads;
    // Layer 5 is read before layer 6, which gives the order of the expected table below. The v
    // coordinate of 0.5 separates the cut quads from the other billboards.
    for (int layer : {5, 6}) {
      for (CBillboard* made : Billboards(layer)) {
        if (made->desc.uv[1] == 0.5f) quads.push_back(made);
      }
    }
    ASSERT_EQ(quads.size(), 3u);
    const struct {
      int layer;
      double life;
      uint32_t colour;
      float left, half;
    } expected[] = {
        {5, 0.4, 0xA0C83232, 0.5f, 7.5f}, {5, 0.28, 0xA0C83232, 0.0f, 12.0f}, {6, 0.4, 0x3CFFFFFF, 0.5f, 12.0f}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(quads[i]->layer, expected[i].layer);
      EXPECT_EQ(quads[i]->life, expected[i].life);
      EXPECT_EQ(quads[i]->desc.color, expected[i].colour);
      EXPECT_EQ(quads[i]->desc.uv[0], expected[i].left);
      EXPECT_EQ(quads[i]->desc.uv[1], 0.5f);
      // The table holds the growth target per unit of size: 7.5 * 0.4 = 3 and 12 * 0.4 = 4.8. At
      // size 0 the quads are still made, but grow to nothing.
      EXPECT_EQ(quads[i]->sizeTrack.a[0], expected[i].half * size);
      EXPECT_FALSE(quads[i]->depthTest);
    }
  }
}

TEST_F(FxSkillStrikes, StrongShearBlastWidensMostPartsAndAddsOrangeLines) {
  for (const bool strong : {false, true}) {
    SCOPED_TRACE(strong);
    effect_test::ResetEffectEngine();
    SpawnShearBlast(kAt, 1.0f, strong);
    const std::vector<CConcentrate*> lines = ListedEffects<CConcentrate>();
    ASSERT_EQ(lines.size(), strong ? 2u : 1u);
    const std::vector<CExplode*> explodes = ListedEffects<CExplode>();
    ASSERT_EQ(explodes.size(), 3u);
    for (const CExplode* explode : explodes) {
      // Strong multiplies both the radius and the fireball by 1.2, so 0.3 becomes 0.36, while the
      // duration stays the same.
      EXPECT_FLOAT_EQ(explode->end_radius, strong ? 1.2f : 1.0f);
      EXPECT_FLOAT_EQ(explode->fireball_size, strong ? 0.36f : 0.3f);
      EXPECT_EQ(explode->duration, 0.7);
    }
  }
}

TEST_F(FxSkillStrikes, ShearArmsPlayTheirSoundsInOrder) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  std::vector<std::string> sounds;
  // The observer refers to a local vector, so it has to be removed before the test returns. Keep
  // the checks up to that point as EXPECT: a failing ASSERT would return early and leave the hook
  // behind.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  using heard_t = std::vector<std::string>;
  const heard_t hit = {"ef073", "ef060", "ef061", "ef704", "ef803"};
  const heard_t blast = {"ef073", "ef060", "ef061", "ef704", "ef803", "ef703", "ef078c"};
  // Several ids share one sequence. The blast plays the hit's five sounds in the same order and
  // then two more.
  const std::tuple<int32_t, heard_t> cases[] = {{186, hit}, {465, hit}, {187, blast}, {277, blast}, {386, blast}};
  for (const auto& [id, heard] : cases) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    // Cleared after the engine reset, so the comparison covers this dispatch alone.
    sounds.clear();
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    EXPECT_EQ(sounds, heard);
  }
  set_effect_sound_observer({});
}

TEST_F(FxSkillStrikes, FireSpiralSwordPuffsTwoHundredPairsInOneSecondFromHalfTheScale) {
  std::unique_ptr<CSwordSkill05> sword(new CSwordSkill05(kAt, 4.0f));
  EXPECT_FLOAT_EQ(sword->puff_size, 0.8f);
  EXPECT_TRUE(UpdateAt(*sword, 0.0, 0.0));
  EXPECT_EQ(sword->puff_count, 0);
  // A pair of puffs is due every 0.005 s, so the first short frame makes one pair, or two
  // billboards.
  EXPECT_TRUE(UpdateAt(*sword, 0.005, 0.005));
  EXPECT_EQ(sword->puff_count, 1);
  EXPECT_EQ(Billboards(5).size(), 2u);
  // A long frame catches up in one go: 0.5 / 0.005 = 100 pairs, 99 of them new.
  EXPECT_TRUE(UpdateAt(*sword, 0.5, 0.495));
  EXPECT_EQ(sword->puff_count, 100);
  EXPECT_EQ(Billboards(5).size(), 200u);
  // The final update still makes the last hundred pairs before it reports the end.
  EXPECT_FALSE(UpdateAt(*sword, 1.0, 0.5));
  EXPECT_EQ(sword->puff_count, 200);
}

TEST_F(FxSkillStrikeModels, FlamingColumnQuarterSecondFrameMakesTwoTubesAndTwentyFiveTonguesAndEndsOnTheSixthTube) {
  std::unique_ptr<CSwordSkill04> column(new CSwordSkill04(kAt, 2.0f));
  const std::vector<CPrimitive*> opening = Billboards<CPrimitive>(5);
  ASSERT_EQ(opening.size(), 4u);  // the pillar and three glows
  EXPECT_EQ(opening[0]->desc.uv[3], 10.0f);
  EXPECT_EQ(opening[0]->desc.pivotY, 1.0f);
  EXPECT_TRUE(UpdateAt(*column, 0.25, 0.25));
  // Tubes come every 0.1 s, so 0.25 s has room for two. By 0.55 s there are five, and the sixth
  // ends the effect.
  EXPECT_EQ(column->tube_count, 2);
  EXPECT_EQ(ListedEffects<CEffectModel>().size(), 2u);
  size_t tongues = 0;
  // The colour separates the tongues from the opening pillar and glows. Twenty-five in 0.25 s is
  // one per 0.01 s.
  for (const CBillboard* made : Billboards(5)) tongues += made->desc.color == 0x64C83232 ? 1 : 0;
  EXPECT_EQ(tongues, 25u);
  EXPECT_TRUE(UpdateAt(*column, 0.55, 0.3));
  EXPECT_EQ(column->tube_count, 5);
  // Taken just before the ending frame, so any billboard added in it would show as a difference.
  const size_t before = Billboards(5).size();
  EXPECT_FALSE(UpdateAt(*column, 0.65, 0.1));
  EXPECT_EQ(column->tube_count, 6);
  EXPECT_EQ(Billboards(5).size(), before);  // no smoke in the ending frame
}

TEST_F(FxSkillStrikes, FlamingColumnOfScaleZeroHasNoTextureRepeatsAndStillEndsOnTime) {
  std::unique_ptr<CSwordSkill04> column(new CSwordSkill04(kAt, 0.0f));
  const std::vector<CPrimitive*> opening = Billboards<CPrimitive>(5);
  ASSERT_FALSE(opening.empty());
  // The texture repeat follows the scale: 10 at scale 2 in the test above, 0 here. The timing must
  // not depend on it.
  EXPECT_EQ(opening[0]->desc.uv[3], 0.0f);
  double e = 0.0;
  bool alive = true;
  int frames = 0;
  while (alive && frames < 100) alive = UpdateAt(*column, e += 1.0 / 60.0, 1.0 / 60.0), ++frames;
  EXPECT_FALSE(alive);
  // The sum of sixtieths may land just below or above 0.6, so the end can fall one frame late. The
  // limit of 100 frames stops a column that would not end.
  EXPECT_NEAR(e, 0.6, 1.0 / 60.0);
}

TEST_F(FxSkillStrikes, SlashSeriesFallsBackToTwoSlashesAFifthApartAndTurnsAQuarterPerSlash) {
  // Rotations are pi/4 plus a quarter turn per slash, and delays are the index times the interval.
  // A count of 0 or below becomes 2, and an interval of 0 or infinity becomes 0.2 s.
  const struct {
    int count;
    double interval;
    std::vector<float> rotations;
    std::vector<double> delays;
  } cases[] = {{0, 0.0, {0.7853982f, 2.3561945f}, {0.0, 0.2}},
               {4, 0.1, {0.7853982f, 2.3561945f, 3.9269907f, 5.4977875f}, {0.0, 0.1, 0.2, 0.3}},
               {-3, std::numeric_limits<double>::infinity(), {0.7853982f, 2.3561945f}, {0.0, 0.2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    effect_test::ResetEffectEngine();
    SpawnKnifeSlashSeries(kAt, c.count, 2.0f, c.interval);
    const std::vector<CKnifeSkill*> streaks = ListedEffects<CKnifeSkill>();
    ASSERT_EQ(streaks.size(), c.rotations.size());
    for (size_t i = 0; i < streaks.size(); ++i) {
      EXPECT_NEAR(streaks[i]->rotation, c.rotations[i], 1e-6f) << i;
      // The delay is stored as a negative elapsed time, so the fourth slash at 0.1 s intervals
      // starts at -0.3.
      EXPECT_NEAR(streaks[i]->elapsed, -c.delays[i], 1e-12) << i;
      EXPECT_EQ(streaks[i]->colour, 0x786464C8u);
      EXPECT_EQ(streaks[i]->length, 15.0f);
      EXPECT_EQ(streaks[i]->thickness, 0.7f);
      EXPECT_EQ(streaks[i]->position, kAt);
    }
  }
}

TEST_F(FxSkillStrikes, ScatteredSlashStreaksTakeThreeQuartersOfTheAlpha) {
  // Only the alpha byte changes: 0xA0 is 160, and three quarters of it is 120, or 0x78. An alpha
  // of 1 gives 0.75, which is cut to 0 and not rounded up.
  const std::tuple<uint32_t, uint32_t> cases[] = {{0xA06464C8, 0x786464C8}, {0x016464C8, 0x006464C8}};
  for (const auto& [colour, streak] : cases) {
    effect_test::ResetEffectEngine();
    SpawnKnifeSlashScatter(kAt, 3, 2.0f, false, colour, 0.05);
    const std::vector<CKnifeSkill*> streaks = ListedEffects<CKnifeSkill>();
    ASSERT_EQ(streaks.size(), 3u);
    for (const CKnifeSkill* made : streaks) {
      EXPECT_EQ(made->colour, streak);
      EXPECT_FLOAT_EQ(made->position.y, kAt.y + 1.4f);
      // At scale 2 the streaks sit on a level circle of radius 2.8, raised by 1.4. Their direction
      // is left open, so the distance is checked and not the point.
      EXPECT_NEAR(std::hypot(made->position.x - kAt.x, made->position.z - kAt.z), 2.8f, 1e-5f);
    }
  }
}

TEST_F(FxSkillStrikes, SlashCountsFromTheRequestAreCappedAndNaNFallsBackToThePreset) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The last delay is (slashes - 1) * interval: 255 * 0.01 = 2.55 for the capped 228. Zero,
  // negative or NaN values take the id's own preset, such as 6 slashes 0.06 s apart for 229. Id
  // 207 keeps its 16 slashes at 0.03 s although the request asks for 3 at 1.0 s.
  const struct {
    int32_t id;
    float count, interval;
    size_t slashes;
    double last_delay;
  } cases[] = {{228, 3.7f, 0.1f, 3, 0.2},    {228, nan, 0.0f, 2, 0.2},       {228, 1.0e12f, 0.01f, 256, 2.55},
               {229, 0.0f, -1.0f, 6, 0.3},   {229, nan, nan, 6, 0.3},        {246, 2.0f, 0.5f, 2, 0.5},
               {230, -5.0f, 0.0f, 16, 0.45}, {378, inf, 0.001f, 256, 0.255}, {207, 3.0f, 1.0f, 16, 0.45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.count << " " << c.interval);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kAt;
    request.param1 = SEffectParam::FromFloat(c.count);
    request.param2 = SEffectParam::FromFloat(c.interval);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CKnifeSkill*> streaks = ListedEffects<CKnifeSkill>();
    ASSERT_EQ(streaks.size(), c.slashes);
    // The interval travels as a float, so 0.1f times the index misses the double by more than
    // rounding noise. The tolerance allows for that.
    EXPECT_NEAR(streaks.back()->elapsed, -c.last_delay, 1e-6);
  }
  // The count is cut, not rounded. 0.99 therefore becomes 0, the value for which the ids above use
  // their preset.
  EXPECT_EQ(SlashCountFromRequest(255.9f), 255);
  EXPECT_EQ(SlashCountFromRequest(0.99f), 0);
}

// The draws of SpawnRadialSparkBurst, which these strikes call, taken from the reference.
void SkipRadialSparkBurst(fx_test::random_order_t& reference) {
  // Seven draws for each of 24 sparks. The results are thrown away because only the reference's
  // place in the sequence matters, so the kinds and order of the draws must stay as they are.
  for (int i = 0; i < 24; ++i) {
    reference.Unit();
    reference.UniformIn(1.6f, 2.6f);
    reference.UniformIn(0.002f, 0.02f);
    reference.UniformIn(0.0f, kFullTurn);
    reference.U32();
    reference.UniformIn(2.7f, 3.2f);
    reference.Unit();
  }
}

// Stones are square, so one value serves for width and height. The comparisons are exact, which
// means callers must compute their values with the same float and double arithmetic as the
// library.
void ExpectStone(const CBillboard& stone, float halfSize, double life, float rotation, double delay) {
  EXPECT_EQ(stone.desc.width, halfSize);
  EXPECT_EQ(stone.desc.height, halfSize);
  EXPECT_EQ(stone.life, life);
  EXPECT_EQ(stone.desc.rotation, rotation);
  EXPECT_EQ(stone.elapsed, -delay);
}

TEST(FxSkillStrikeDraws, RisingSmokeGodPowerSparksAndStoneThrustDrawInOrder) {
  const D3DXVECTOR3 p = kAt;
  // Each row pairs a spawn with a check that repeats its random draws from the reference. Two
  // draws swapped in the library would give different sizes, lives or angles and fail here.
  const fx_test::random_order_case_t cases[] = {
      {"rising smoke", [p] { SpawnRisingSmoke(p, 0x64C83232, 0.4, 2.0f, 3.0f, 10.0f); },
       [p](fx_test::random_order_t& reference, const fx_test::made_t& made) {
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard* smoke = made.billboards[0];
         // One draw sets both sides, between 0.8 and 1.2 at scale 2. The growth targets below
         // derive from w, so they need no draw of their own.
         const float w = (0.2f * reference.Uniform() + 0.4f) * 2.0f;
         EXPECT_EQ(smoke->desc.width, w);
         EXPECT_EQ(smoke->desc.height, w);
         EXPECT_EQ(smoke->life, 0.4);
         EXPECT_EQ(smoke->sizeTrack.a[0], 2.4f * w);
         // The height grows ten times as far as the width, which stretches the puff upwards.
         EXPECT_EQ(smoke->sizeTrack.a[1], 2.4f * w * 10.0f);
         EXPECT_EQ(smoke->positionTrack.a[1], p.y + 3.0f);
         EXPECT_EQ(smoke->alphaTrack.a[0], 0.2f);
         EXPECT_EQ(smoke->alphaTrack.b[0], 0.6f);
       }},
      {"god power sparks",
       [p] {
         auto* power = new CGodPower(p, D3DXVECTOR3(0.0f, 0.0f, 1.0f), 2, 1.0f);
         // Past the strike, one long frame: every spark and tube at once.
         UpdateAt(*power, 0.9, 0.5);
       },
       [p](fx_test::random_order_t&, const fx_test::made_t& made) {
         // Spark colours go by index and not by chance, so the reference is unused. After twelve
         // the table starts again: spark 12 takes entry 0.
         constexpr uint32_t kTable[12] = {0x64FFFFFF, 0x6464FA14, 0x6432C832, 0x646464C8, 0x643232C8, 0x64643296,
                                          0x64969632, 0x64C86432, 0x64C85032, 0x64C83232, 0x64C86496, 0x64FFFFFF};
         ASSERT_EQ(made.billboards.size(), 24u);
         for (size_t i = 0; i < 24; ++i) {
           EXPECT_EQ(made.billboards[i]->desc.color, kTable[i % 12]) << i;
           // The strike points along +z, so each spark's target lies 5 beyond the point at scale
           // 1.
           EXPECT_EQ(made.billboards[i]->positionTrack.a[2], p.z + 5.0f) << i;
         }
       }},
      {"stone thrust", [p] { SpawnStoneThrust(p, 2.0f, D3DX_PI / 2.0f); },
       [p](fx_test::random_order_t& reference, const fx_test::made_t& made) {
         std::vector<const CBillboard*> stones;
         for (const CBillboard* b : made.billboards) {
           // The stones are taken by colour, which leaves out the billboards of the thrust's other
           // parts.
           if (b->desc.color == 0xC8F08C46) stones.push_back(b);
         }
         ASSERT_EQ(stones.size(), 24u);
         const float s = 2.0f;
         // The first twelve stones start on a circle across the thrust and fly along it. Each draw
         // has its own statement because C++ does not fix the order in which function arguments
         // are evaluated.
         for (size_t i = 0; i < 12; ++i) {
           SCOPED_TRACE(i);
           const float z = (0.05f - 0.03f * reference.Uniform()) * s;
           const double life = 0.4 + 0.1 * reference.Unit();
           // The value is not needed, but the draw is. Without it the rotation and everything
           // after it would read the wrong numbers.
           reference.UniformBelowOne();  // the point on the disc across the thrust
           const float rotation = kFullTurn * reference.UniformBelowOne();
           const float k = 1.2f * reference.Uniform() + 1.2f;
           const double delay = 0.2 * reference.Unit();
           const CBillboard* stone = stones[i];
           ExpectStone(*stone, z, life, rotation, delay);
           const D3DXVECTOR3 o = stone->desc.position - p;
           EXPECT_NEAR(o.x, 0.0f, 1e-5f);  // across the thrust along +x
           // The angle on the circle was not kept, so the check uses what holds for any angle: no
           // offset along x and a distance of 0.6 * 2 = 1.2.
           EXPECT_NEAR(D3DXVec3Length(&o), 0.6f * s, 1e-5f);
           // The stone moves along +x from its own start, not from the centre, by 2.4 to 4.8 at
           // scale 2.
           EXPECT_NEAR(stone->positionTrack.a[0], stone->desc.position.x + k * s, 1e-5f);
           EXPECT_NEAR(stone->positionTrack.a[2], stone->desc.position.z, 1e-5f);
         }
         // The other twelve start at the point itself and spread out in the x-y plane. They draw
         // in a different order: the rotation comes right after the life, then the direction.
         for (size_t i = 12; i < 24; ++i) {
           SCOPED_TRACE(i);
           const float z = (0.13f * reference.Uniform() + 0.07f) * s;
           const double life = 0.4 + 0.1 * reference.Unit();
           const float rotation = kFullTurn * reference.UniformBelowOne();
           const float phi = kFullTurn * reference.UniformBelowOne();
           const float k = 0.4f * reference.Uniform() + 0.8f;
           const double delay = 0.2 * reference.Unit();
           const CBillboard* stone = stones[i];
           ExpectStone(*stone, z, life, rotation, delay);
           EXPECT_EQ(stone->desc.position, p);
           // phi is measured from straight up, so 0 goes up and a quarter turn goes along +x. The
           // distance is 1.6 to 2.4 at scale 2.
           EXPECT_NEAR(stone->positionTrack.a[0], p.x + k * s * std::sin(phi), 1e-5f);
           EXPECT_NEAR(stone->positionTrack.a[1], p.y + k * s * std::cos(phi), 1e-5f);
           EXPECT_EQ(stone->positionTrack.a[2], p.z);
         }
         // The spark burst draws after the stones, so its draws are skipped last.
         SkipRadialSparkBurst(reference);
         EXPECT_EQ(ListedEffects<CHitThrust2>().size(), 1u);
       }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

TEST_F(FxSkillStrikes, EveryIdPlaysThroughTheDispatcherAndOnlyTheHeldStormComesBack) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const int32_t ids[] = {47,  61,  62,  66,  67,  175, 176, 183, 186, 187, 188, 192, 193, 197,
                         198, 202, 206, 207, 210, 228, 229, 230, 244, 246, 253, 254, 258, 277,
                         375, 378, 386, 389, 451, 452, 465, 569, 577, 620, 621, 622};
  for (const int32_t id : ids) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = 7.0f;
    request.direction.x = 0.5f;
    request.param1 = SEffectParam::FromFloat(1.0f);
    // A returned effect belongs to the caller, so the smart pointer takes it. For the other ids it
    // stays empty.
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
    size_t billboards = 0;
    // An id may make billboards, listed effects or both, so the two are summed over layers 0 to 15
    // and any one of them is enough.
    for (int layer = 0; layer < 16; ++layer) billboards += Billboards(layer).size();
    EXPECT_GT(billboards + effect_census::ListedEffects<CEffect>().size(), 0u);
    EXPECT_EQ(held != nullptr, id == 210);
    if (held != nullptr) {
      auto* storm = dynamic_cast<CFireStorm*>(held.get());
      ASSERT_NE(storm, nullptr);
      // The request's scale of 7 reaches the storm as 1, so the arm scales it down before
      // construction.
      EXPECT_EQ(storm->scale, 1.0f);
      // The held storm is freed before the frames run. What it has already made plays on without
      // it.
      held.reset();
    }
    // 90 frames of 1/60 s let the effects run for 1.5 s, so their later stages are exercised as
    // well as their start.
    effect_census::RunFrames(90, 1.0 / 60.0);
  }
}

}  // namespace
