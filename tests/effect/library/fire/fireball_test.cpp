// Fireballs: the trail laid per 0.025 s of flight from the previous frame's time, the arrival
// in the first update for a flight time of 0 or less, the colour sets and the default size,
// and the row of five fires along world z on arrival.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/library/fire/fire.h"
#include "effect/library/fire/fireball.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kFrom(0.0f, 1.0f, 0.0f);
// Off both axes on purpose: a row of fires laid along or across the flight would not line up with
// world z.
const D3DXVECTOR3 kTo(10.0f, 1.0f, 4.0f);

using FxFireball = EffectLibraryTest;

// Layer 5 holds other billboards as well, so the trail is picked out by its life of exactly 0.4 s.
// Changing that life in the effect would make this return nothing.
std::vector<CBillboard*> Puffs() {
  std::vector<CBillboard*> puffs;
  for (CBillboard* quad : Billboards(5)) {
    if (quad->life == 0.4) puffs.push_back(quad);
  }
  return puffs;
}

// The ball is stepped by hand, with the time reached and the step that led there. From 0 to 0.06 s
// two steps of 0.025 s are complete, so two puffs are laid, at 0 and at 0.025 of the one second
// flight.
TEST_F(FxFireball, TrailLaysAPuffPerStepOfFlightFromThePreviousFrame) {
  CFireball ball(kFrom, kTo, 0xC8C85032, 1.0, 3.0f);
  EXPECT_TRUE(UpdateAt(ball, 0.0, 0.0));
  EXPECT_TRUE(Puffs().empty()) << "no puff on the first update";
  EXPECT_TRUE(UpdateAt(ball, 0.06, 0.06));
  const std::vector<CBillboard*> puffs = Puffs();
  ASSERT_EQ(puffs.size(), 2u);
  EXPECT_EQ(puffs[0]->desc.position.x, 0.0f);
  EXPECT_EQ(puffs[1]->desc.position.x, 10.0f * 0.025f);
  EXPECT_EQ(puffs[1]->desc.position.z, 4.0f * 0.025f);
  EXPECT_FALSE(UpdateAt(ball, 1.0, 0.94)) << "arrived";
}

TEST_F(FxFireball, FlightTimeOfZeroOrLessArrivesAtOnceWithTheFiresWithoutWaiting) {
  for (const double tau : {0.0, -2.0}) {
    SCOPED_TRACE(tau);
    effect_test::ResetEffectEngine();
    LaunchElementFireball(kFrom, kTo, 1, tau, 3.0f);
    const std::vector<CFireball*> balls = ListedEffects<CFireball>();
    ASSERT_EQ(balls.size(), 1u);
    // The step of 0.05 s would be long enough for trail puffs, but arrival comes first and none
    // are laid.
    EXPECT_FALSE(UpdateAt(*balls[0], 0.05, 0.05));
    EXPECT_TRUE(Puffs().size() == 8u) << "only the caster's puffs";
    std::vector<double> delays;
    std::vector<float> rows;
    // The list order is not part of the check, so waits and offsets are sorted separately. A
    // fire's wait is its negated elapsed time.
    for (CFire* fire : ListedEffects<CFire>()) {
      delays.push_back(-fire->elapsed);
      rows.push_back(fire->position.z - kTo.z);
      EXPECT_EQ(fire->position.x, kTo.x) << "the row runs along world z whatever the flight";
    }
    std::sort(rows.begin(), rows.end());
    // Five fires 7 units apart, centred on the target.
    EXPECT_EQ(rows, (std::vector<float>{-14.0f, -7.0f, 0.0f, 7.0f, 14.0f}));
    std::sort(delays.begin(), delays.end());
    ASSERT_EQ(delays.size(), 5u);
    EXPECT_EQ(delays[0], 0.0);
    // The longest wait among the five is 0.3 s, while one fire starts at once.
    EXPECT_DOUBLE_EQ(delays[4], 0.3);
  }
}

// Id 672 takes its colour from the variant and its size from the scale, with 3 in place of a zero
// scale. Ids 78 and 79 keep their own colour and size 3, which is why their rows pass a scale of 9
// that must not show up.
TEST_F(FxFireball, IdsPickTheirColoursAndSize) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const struct {
    int32_t id;
    int32_t variant;
    float scale;
    uint32_t ball;
    float size;
  } cases[] = {
      {672, 4, 2.0f, 0x96969632, 2.0f}, {672, 2, 0.0f, 0x96FFFFFF, 3.0f}, {672, 7, 1.0f, 0x966464C8, 1.0f},
      {78, 7, 9.0f, 0xC8C85032, 3.0f},  {79, 1, 9.0f, 0x966464C8, 3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kFrom;
    request.target = kTo;
    request.variant = c.variant;
    request.scale = c.scale;
    request.param1 = SEffectParam::FromFloat(0.8f);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CFireball*> balls = ListedEffects<CFireball>();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->colour, c.ball);
    EXPECT_EQ(balls[0]->size, c.size);
    // The time arrives as a float and is widened, so it equals 0.8f as a double and not the
    // literal 0.8.
    EXPECT_EQ(balls[0]->flightTime, static_cast<double>(0.8f));
    // Five fires at the target, the first with flames; every one smokes at its size.
    const std::vector<CFire*> fires = ListedEffects<CFire>();
    ASSERT_EQ(fires.size(), 5u);
    for (const CFire* fire : fires) {
      EXPECT_EQ(fire->flame_size, 0.5f);
      EXPECT_EQ(fire->flame_spread, 12.0f);
      EXPECT_EQ(fire->wave_size, fire->smoke_scale);
    }
    EXPECT_EQ(fires[0]->flame_max, 18);
    // Smoke grows with the ball: size 3 gives 4, size 1 gives about 1.33.
    EXPECT_FLOAT_EQ(fires[0]->smoke_scale, 4.0f * c.size / 3.0f);
  }
}

}  // namespace
