// The crush storm: which cells of its diamond get crushes, strikes or nothing, what waits 0.3 s,
// and its sounds.
#include "effect/library/crush/crush_storm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/crush/crush.h"
#include "effect/library/crush/crush_fields.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/library_arms.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(10.0f, 2.0f, -4.0f);

class FxCrushStorm : public effect_census::EffectLibraryTest {};
// The crush's columns are meshes: they are built only on a device.
class FxCrushStormDevice : public effect_census::EffectLibraryDeviceTest {};

// Counts the steps from the centre along x and z in cells of 5 units. A point 10 off in x and 5
// off in z gives 2 + 1 = 3. Rounding absorbs the float error in the positions.
int RingOf(const D3DXVECTOR3& point) {
  return static_cast<int>(std::lround(std::fabs(point.x - kAt.x) / 5.0f + std::fabs(point.z - kAt.z) / 5.0f));
}

// Ring n of the diamond has 4n cells, so rings 0 to 3 hold 1, 4, 8 and 12. Crushes fill the centre
// and ring 3, which makes 13, and strikes the 8 cells of ring 2; ring 1 gets neither.
TEST_F(FxCrushStorm, CrushesTheCentreAndOuterRingAndStrikesTheMiddleRing) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 88;
  request.position = kAt;
  request.scale = 3.0f;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);

  const std::vector<CCrush*> crushes = ListedEffects<CCrush>();
  ASSERT_EQ(crushes.size(), 13u);
  EXPECT_EQ(crushes.front()->position.z, kAt.z - 15.0f);  // dz = -3 comes first
  int centre = 0;
  for (const CCrush* crush : crushes) {
    const int ring = RingOf(crush->position);
    EXPECT_TRUE(ring == 0 || ring == 3) << ring;
    // The size follows from the ring alone, although the request asks for scale 3. At the centre f
    // = 1.2 gives 2.4 by 4.8 by 2.4, sunk 1.2 below the storm's height.
    const float f = ring == 0 ? 1.2f : 0.8f;
    centre += ring == 0;
    EXPECT_EQ(crush->size, D3DXVECTOR3(2.0f * f, 4.0f * f, 2.0f * f));
    EXPECT_EQ(crush->position.y, kAt.y - f);
    // A negative elapsed time is a delay: the crush is listed at once but starts 0.3 s later.
    EXPECT_EQ(crush->elapsed, -0.3);
  }
  EXPECT_EQ(centre, 1);

  const std::vector<CThunderBall*> balls = ListedEffects<CThunderBall>();
  ASSERT_EQ(balls.size(), 8u);
  for (const CThunderBall* ball : balls) {
    EXPECT_EQ(RingOf(ball->position), 2);
    EXPECT_EQ(ball->elapsed, -0.3);
  }
  const std::vector<CLightningVolt*> bolts = ListedEffects<CLightningVolt>();
  // This comes to three bolts for each of the eight thunder balls.
  ASSERT_EQ(bolts.size(), 24u);
  for (const CLightningVolt* bolt : bolts) EXPECT_EQ(bolt->elapsed, -0.3);

  EXPECT_EQ(ListedEffects<CFireStorm>().size(), 1u);
  ASSERT_EQ(ListedEffects<CGlaciation>().size(), 1u);
  // Unlike the crushes and strikes, the glaciation does not wait.
  EXPECT_EQ(ListedEffects<CGlaciation>()[0]->elapsed, 0.0);
}

TEST_F(FxCrushStorm, SwirlsComeAFifthApartAndTheChordWaits) {
  fx_test::sound_log_t sounds;
  PlayCrushStorm(kAt);
  std::vector<double> swirlDelays;
  for (const CBillboard* swirl : Billboards(2)) {
    // Other billboards share layer 2, so the swirls are picked out by their colour.
    if (swirl->desc.color != 0x64FFFFFFu) continue;
    swirlDelays.push_back(-swirl->elapsed);
    EXPECT_GE(swirl->life, 1.6);
    EXPECT_LE(swirl->life, 2.0);
  }
  ASSERT_EQ(swirlDelays.size(), 8u);
  // The delays run from 0 to 1.4 s in the order of the list, so the order in which the swirls are
  // made matters here.
  for (size_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(swirlDelays[i], 0.2 * static_cast<double>(i));
  std::vector<std::pair<std::string, double>> chord;
  for (const auto& call : sounds.calls) {
    // Keeps the sounds that wait 0.3 s and the two named ones that start at once; the storm's
    // other sounds are left out. The delay is compared exactly, and the order of the calls is part
    // of what is checked.
    if (call.first.rfind("ef", 0) == 0 && (call.second == 0.3 || call.first == "ef077" || call.first == "ef121")) {
      chord.push_back(call);
    }
  }
  const std::vector<std::pair<std::string, double>> expected = {{"ef153", 0.3}, {"ef931", 0.3}, {"ef930", 0.3},
                                                                {"ef803", 0.3}, {"ef073", 0.3}, {"ef810", 0.3},
                                                                {"ef806", 0.3}, {"ef077", 0.0}, {"ef121", 0.0}};
  EXPECT_EQ(chord, expected);
}

TEST_F(FxCrushStormDevice, ACrushDrawsItsTurnThenItsThreeColumnAngles) {
  fx_test::RunRandomOrderCase(
      {"storm crush", [] { RaiseGroundCrush(kAt, kAt.y, 1.2f)->elapsed = -0.3; },
       [](fx_test::random_order_t& r, const fx_test::made_t&) {
         const std::vector<CCrush*> crushes = ListedEffects<CCrush>();
         ASSERT_EQ(crushes.size(), 1u);
         // The reference repeats the draws in the order the crush makes them: its own turn first,
         // then one angle per column. Swapping them in the crush would give each part another
         // part's value.
         EXPECT_EQ(crushes[0]->yaw, 6.2831855f * r.UniformBelowOne());
         const std::vector<CEffectModel*> columns = ListedEffects<CEffectModel>();
         ASSERT_EQ(columns.size(), 3u);
         for (const CEffectModel* column : columns) EXPECT_EQ(column->start.angle, 6.2831855f * r.UniformBelowOne());
       }});
}

}  // namespace
