// Element beams: a travel time of 0 (or less) arriving in the first update, one spark at most in
// a long frame, the head's fade from arrival, the green set for other elements, the launcher's
// burst waiting for the arrival, and the rain's loud explosions and beam sounds.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/beams/byako.h"
#include "effect/library/bursts/elemental_explosion.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kFrom(0.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kTo(10.0f, 0.0f, 0.0f);

class FxByako : public fx_test::SkillEffectTest {};

// Zero and negative travel times both have to count as arrived, even when the update itself has no
// length and a division of elapsed by travel time would have no meaning.
TEST_F(FxByako, NoTravelTimeArrivesInTheFirstUpdate) {
  for (double travel : {0.0, -1.0}) {
    for (double dt : {0.0, 1.0 / 60.0}) {
      SCOPED_TRACE(travel);
      SCOPED_TRACE(dt);
      effect_test::ResetEffectEngine();
      CByako* beam = new CByako(kFrom, kTo, 1.0f, 1, travel, 0.3);
      // The test updates the beam directly, so a false result does not remove it from anywhere and
      // the test deletes it itself.
      EXPECT_FALSE(UpdateAt(*beam, dt, dt));
      EXPECT_TRUE(beam->arrived);
      EXPECT_EQ(beam->head, kTo);
      ASSERT_NE(beam->beam, nullptr);
      // The first point at the start, the second at the arrival.
      EXPECT_EQ(beam->beam->PointCount(), 2);
      ASSERT_EQ(beam->beam->heads.size(), 1u);
      // The glow's life is the time of arrival plus the 0.3 s given for its fade.
      EXPECT_DOUBLE_EQ(beam->beam->heads[0]->life, dt + 0.3);
      delete beam;
    }
  }
}

TEST_F(FxByako, HeadRunsOnTheLineAndALongFrameDropsOneSpark) {
  CByako* beam = new CByako(kFrom, kTo, 1.0f, 4, 1.0, 0.3);
  EXPECT_TRUE(UpdateAt(*beam, 0.0, 0.0));
  EXPECT_EQ(Billboards(5).size(), 0u);
  // While the beam is under way the glow has a practically endless life, so it cannot expire
  // before the arrival sets the real one.
  EXPECT_EQ(beam->beam->heads[0]->life, static_cast<double>(FLT_MAX));
  // Half of the one-second travel puts the head at x = 5. The step is long, yet it drops a single
  // spark.
  EXPECT_TRUE(UpdateAt(*beam, 0.5, 0.5));
  EXPECT_EQ(beam->head, D3DXVECTOR3(5.0f, 0.0f, 0.0f));
  const std::vector<CBillboard*> sparks = Billboards(5);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0]->desc.color & 0xFFFFFFu, 0x8C8C50u);
  EXPECT_GE(sparks[0]->desc.color >> 24, 100u);
  EXPECT_LT(sparks[0]->desc.color >> 24, 160u);
  EXPECT_LT(sparks[0]->positionTrack.a[1], 0.0f);
  EXPECT_FALSE(UpdateAt(*beam, 1.25, 0.75));
  EXPECT_EQ(beam->head, kTo);
  EXPECT_DOUBLE_EQ(beam->beam->heads[0]->life, 1.55);
  // The fade begins at the arrival, written as a share of the new life: 1.25 / 1.55 is about 0.81.
  // The overshoot past the one-second travel time counts as life already spent.
  EXPECT_FLOAT_EQ(beam->beam->heads[0]->alphaTrack.b[0], static_cast<float>(1.25 / 1.55));
  delete beam;
}

// Elements 1, 4, 5 and 7 have their own colours; the others tried, including 0 and the
// out-of-range 99, fall back to green.
TEST_F(FxByako, OtherElementsTakeTheGreenSet) {
  const struct {
    int element;
    uint32_t trail;
  } rows[] = {{1, 0xC8B42828}, {4, 0xC88C8C28}, {5, 0xC87828B4}, {7, 0xC82828C8},
              {2, 0xC828A028}, {3, 0xC828A028}, {6, 0xC828A028}, {0, 0xC828A028}, {99, 0xC828A028}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    EXPECT_EQ(ByakoColours(row.element).trail, row.trail);
  }
}

TEST_F(FxByako, LauncherFiresTwoBeamsAndBurstsOnArrival) {
  SEffectRequest request;
  request.id = 400;
  request.position = kFrom;
  request.target = kTo;
  request.scale = 2.0f;
  request.variant = 5;
  request.param1 = SEffectParam::FromFloat(0.4f);
  EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
  const std::vector<CByako*> beams = ListedEffects<CByako>();
  ASSERT_EQ(beams.size(), 2u);
  for (const CByako* beam : beams) {
    EXPECT_EQ(beam->element, 5);
    EXPECT_EQ(beam->size, 1.2f);
    // 0.4f widened to double is not the same number as 0.4, so the expected value goes through the
    // same conversion.
    EXPECT_EQ(beam->travelTime, static_cast<double>(0.4f));
  }
  const std::vector<CExplosion*> bursts = ListedEffects<CExplosion>();
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->element, 5);
  EXPECT_EQ(bursts[0]->centre, kTo);
  // The burst is created together with the beams and held back by a negative elapsed time equal to
  // their travel, so it goes off as they arrive.
  EXPECT_EQ(bursts[0]->elapsed, -static_cast<double>(0.4f));
}

// Thirty drops give two beams and one explosion each. Sounds on even drops make 15, and loud
// explosions on drops 0, 3, 6 and so on make 10.
TEST_F(FxByako, RainIsLoudOnEveryThirdAndSoundsBeamsOnEvenDrops) {
  fx_test::sound_log_t sounds;
  Dispatch(429, kFrom, 1.0f);
  EXPECT_EQ(ListedEffects<CByako>().size(), 60u);
  const std::vector<CExplosion*> explosions = ListedEffects<CExplosion>();
  ASSERT_EQ(explosions.size(), 30u);
  size_t loud = 0;
  for (const CExplosion* explosion : explosions) {
    // Recovers the drop's number from its delay of 1.1 + 0.075 * j seconds. A delay of 1.325 s
    // gives j = 3, which must be loud. The result is rounded because the division may land just
    // beside a whole number.
    const double j = (-explosion->elapsed - 1.1) / 0.075;
    const int drop = static_cast<int>(std::lround(j));
    EXPECT_EQ(explosion->sound_on, drop % 3 == 0) << drop;
    loud += explosion->sound_on ? 1 : 0;
  }
  EXPECT_EQ(loud, 10u);
  EXPECT_EQ(sounds.Count("ef082"), 15u);
  EXPECT_EQ(sounds.Count("ef147"), 3u);
  EXPECT_EQ(sounds.Count("ef104"), 1u);
}

TEST_F(FxByako, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterByakoArms, arms));
}

}  // namespace
