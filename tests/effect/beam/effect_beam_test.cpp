// The beam trail's points: a full trail drops its oldest point, u grows by the distance over twice
// the width, points age and scroll until they expire, the fade and the thinning follow the ages,
// and heads keep the beam running after its points.
#include <gtest/gtest.h>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "tests/effect/billboard/billboard_test_support.h"
#include "tests/effect/recording_effect.h"

namespace {

using efEffect::CEffectBeam;
using efEffect::kBeamMostPoints;

class EffectBeamTest : public effect_test::EffectListTest {};

// With a width of 0.5, u grows by 1 for each unit of distance, so point i starts with u equal to
// i. Adding the point at x = 129 shifts points, ages and u down together by one: the first point
// is then the old second one, with x = 1, age 0.5 and u = 1.
TEST_F(EffectBeamTest, TheHundredAndThirtiethPointDropsTheOldest) {
  auto* beam = new CEffectBeam(0xFFFFFFFF, true, 0.5f, 1.0, 0.0f);
  for (int i = 0; i < kBeamMostPoints; ++i) beam->AddPoint(D3DXVECTOR3(static_cast<float>(i), 0, 0));
  beam->ages[0] = 0.25;
  beam->ages[1] = 0.5;
  EXPECT_EQ(beam->PointCount(), 129);
  beam->AddPoint(D3DXVECTOR3(129.0f, 0, 0));
  EXPECT_EQ(beam->PointCount(), 129);
  EXPECT_EQ(beam->points[0].x, 1.0f);
  EXPECT_EQ(beam->ages[0], 0.5);
  EXPECT_EQ(beam->points[128].x, 129.0f);
  EXPECT_EQ(beam->ages[128], 0.0);
  EXPECT_FLOAT_EQ(beam->u[128] - beam->u[127], 1.0f);
  EXPECT_FLOAT_EQ(beam->u[0], 1.0f) << "u moves down with its point";
}

// Twice the width is 1 here, so u is the distance times the v range. From (0, 1, 0) to (0, 2, 0)
// that gives 1.
TEST_F(EffectBeamTest, UGrowsByTheDistanceTimesTheVRangeOverTwiceTheWidth) {
  auto* beam = new CEffectBeam(0xFFFFFFFF, true, 0.5f, 1.0, 0.0f);
  beam->SetLastPoint({9, 9, 9});
  EXPECT_EQ(beam->last, -1) << "nothing to move on an empty trail";
  beam->AddPoint({0, 0, 0});
  beam->SetLastPoint({0, 1, 0});
  EXPECT_EQ(beam->u[0], 0.0f) << "a lone point only moves";
  beam->AddPoint({0, 2, 0});
  EXPECT_EQ(beam->u[1], 1.0f);
  // Halves the v range, so the next distance of 4 adds 2 and u becomes 1 + 2 = 3.
  beam->vBottom = 0.5f;
  beam->AddPoint({0, 2, 4});
  EXPECT_EQ(beam->u[2], 3.0f);
  // Moving the last point measures again from the point before it: 1 + 6 * 0.5 = 4, not 3 plus the
  // extra step.
  beam->SetLastPoint({0, 2, 6});
  EXPECT_EQ(beam->u[2], 4.0f);
}

// The beam has a width of 1, a point life of 0.5 and a scroll speed of 2. The second point starts
// at u = 2 / 2 = 1, and a step of 0.25 scrolls it by 0.5 to 1.5.
TEST_F(EffectBeamTest, PointsAgeAndScrollUntilTheyExpireAndTheBeamEnds) {
  auto* beam = new CEffectBeam(0xFFFFFFFF, true, 1.0f, 0.5, 2.0f);
  beam->AddPoint({0, 0, 0});
  beam->AddPoint({2, 0, 0});
  EXPECT_TRUE(beam->Update(0.25));
  EXPECT_EQ(beam->ages[0], 0.25);
  EXPECT_FLOAT_EQ(beam->u[1], 1.5f);
  beam->ages[0] = 0.5;
  // The second point reaches its full age during this step, yet the step still returns true. The
  // next one finds both points expired and ends the beam.
  EXPECT_TRUE(beam->Update(0.25));
  EXPECT_EQ(beam->ages[0], 0.5) << "an expired point stays as it is";
  EXPECT_FLOAT_EQ(beam->u[0], 0.5f);
  EXPECT_FALSE(beam->expired);
  EXPECT_FALSE(beam->Update(0.25)) << "both points have expired";
  EXPECT_TRUE(beam->expired);
  beam->AddPoint({3, 0, 0});
  EXPECT_TRUE(beam->expired) << "only the first point of an empty trail clears it";
  delete beam;
}

TEST_F(EffectBeamTest, AHeadKeepsTheBeamRunningUntilItEnds) {
  auto* beam = new CEffectBeam(0xFFFFFFFF, true, 1.0f, 0.1, 0.0f);
  beam->AddPoint({0, 0, 0});
  bool headDeleted = false;
  // The beam deletes its heads, which is why the flag is watched from outside. This head lives for
  // 0.5.
  beam->heads.push_back(new billboard_test::CountingBillboard(0.5, 5, &headDeleted));
  // An empty entry must be passed over and must not keep the beam running.
  beam->heads.push_back(nullptr);
  // The test moves the beam's clock itself, and an age of 0.2 puts the lone point beyond its life
  // of 0.1.
  beam->elapsed = 0.2;
  beam->ages[0] = 0.2;
  EXPECT_TRUE(beam->Update(0.2));
  EXPECT_TRUE(beam->expired);
  EXPECT_EQ(beam->heads[0]->elapsed, 0.2) << "a head runs on the beam's clock";
  // Past the head's life of 0.5, so this update removes it and nothing is left to run.
  beam->elapsed = 0.6;
  EXPECT_FALSE(beam->Update(0.4));
  EXPECT_TRUE(headDeleted);
  EXPECT_TRUE(beam->heads.empty());
  delete beam;
}

TEST_F(EffectBeamTest, FadeFollowsTheAgesAndWithoutFadeTheWidthShrinks) {
  // The colour's alpha is 0xC8 = 200, and the expected alphas below are parts of that.
  auto* beam = new CEffectBeam(0xC8102030, true, 1.0f, 2.0, 0.0f);
  beam->AddPoint({0, 0, 0});
  beam->AddPoint({1, 0, 0});
  const struct {
    double elapsed;
    double age;
    uint32_t alpha;
  } cases[] = {
      {0.5, 0.0, 100},  // young beam: (0.5 - 0) / 2 = 0.25, twice that 0.5
      {0.5, 0.5, 0},    // a point as old as the beam
      {1.9, 0.0, 200},  // twice 0.95, capped at 1
      {0.3, 0.0, 60},   // twice 0.15
      {3.0, 1.5, 100},  // old beam: 1 - 1.5 / 2 = 0.25
      {3.0, 0.0, 200},
      {3.0, 2.0, 0},    // expired
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "elapsed " << c.elapsed << " age " << c.age);
    beam->elapsed = c.elapsed;
    beam->ages[1] = c.age;
    const efEffect::SRibbonLook look = beam->LookOfPoint(1);
    EXPECT_EQ(look.colour, (c.alpha << 24) | 0x102030u);
    EXPECT_EQ(look.widthFactor, 1.0f);
  }
  // Without the fade the colour stays whole and the width factor is 1 - age / 2, held at 0 for
  // ages beyond the life.
  beam->fade = false;
  const struct {
    double age;
    float factor;
  } thinning[] = {{0.0, 1.0f}, {1.0, 0.5f}, {2.0, 0.0f}, {3.0, 0.0f}};
  for (const auto& c : thinning) {
    SCOPED_TRACE(c.age);
    beam->ages[1] = c.age;
    const efEffect::SRibbonLook look = beam->LookOfPoint(1);
    EXPECT_EQ(look.colour, 0xC8102030u);
    EXPECT_EQ(look.widthFactor, c.factor);
  }
}

}  // namespace
