// The thunder ball from a fixed seed: one tick draws the bolt's width, jitter, count and
// direction, then the bolt's own path, then per spark its life, size, direction and distance;
// the ball ends after trunc(lifetime 35) bolts.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_list.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/motion.h"
#include "tests/effect/lightning/lightning_test_support.h"

namespace {

using namespace efEffect;
using lightning_test::ExpectNear;

// Replays the effect's random draws beside it: after Update has run, the test takes the same
// numbers from the fixture's helpers in the order the effect must have used them, and compares
// each result with the stored fields. The order of statements is therefore part of what is tested,
// and one draw moved shifts the values after it. Bolts are found through the shared effect list
// and sparks through the vertex manager of layer 5. The second test leaves the numbers alone and
// follows the ball's clock.
class ThunderBallTest : public lightning_test::SeededEffectTest {
 protected:
  // The bolts the ball has listed, in slot order.
  static std::vector<CLightningVolt*> Volts() {
    std::vector<CLightningVolt*> volts;
    for (size_t i = 0; i < EffectSlotCount(); ++i) {
      // The cast yields null for an empty slot and for another kind of effect, so both are
      // skipped.
      if (auto* volt = dynamic_cast<CLightningVolt*>(EffectSlot(i))) volts.push_back(volt);
    }
    return volts;
  }
};

TEST_F(ThunderBallTest, OneTickDrawsTheBoltThenItsPathThenTwoSparksInOrder) {
  const D3DXVECTOR3 centre(1.0f, 2.0f, 3.0f);
  CThunderBall* ball = CThunderBall::Create(centre, 36.0f, 1.5f, true, 1.0);
  const float s = 2.0f;
  // Update is called directly, so the test sets the clock itself. The step covers 0.01 to 0.02 and
  // crosses 0.015 once, which gives exactly one bolt.
  ball->elapsed = 0.02;
  EXPECT_TRUE(ball->Update(0.01));

  const float width = (0.4f * NextAmount() + 0.6f) * s * 1.5f;
  const float jitter = (0.4f * NextAmount() + 1.8f) * s;
  // The remainder is 0 to 3, so the bolt gets 5 to 8 as its count.
  const int count = 5 + static_cast<int>(NextWord() % 2147483648u % 4);
  // The fourth root of 0.02 is about 0.376, so the reach is about 72 x 0.376 = 27.1.
  const float reach = 36.0f * s * static_cast<float>(std::sqrt(std::sqrt(0.01 / 0.5)));
  const D3DXVECTOR3 direction = NextDirection();
  const D3DXVECTOR3 end = centre + direction * reach;

  const std::vector<CLightningVolt*> volts = Volts();
  ASSERT_EQ(volts.size(), 1u);
  const CLightningVolt& volt = *volts[0];
  EXPECT_FLOAT_EQ(volt.width, width);
  EXPECT_FLOAT_EQ(volt.jitter, jitter);
  EXPECT_EQ(volt.pointCount, count);
  EXPECT_EQ(volt.lifetime, 0.7);
  EXPECT_TRUE(volt.taper);
  EXPECT_FALSE(volt.depthTest);
  ExpectNear(volt.c, end);
  ExpectNear(volt.b, (centre + end) / 2.0f);
  // Point 0 and the last point take no draws; a count of 5 means four rounds of direction, then
  // amount.
  for (int i = 1; i < count; ++i) {
    SCOPED_TRACE(i);
    const D3DXVECTOR3 offset = NextDirection();
    const float amount = NextAmount();
    ExpectNear(volt.bolt[i], volt.baseCurve[i] + offset * (jitter * amount), 1e-4f);
  }
  EXPECT_FLOAT_EQ(volt.uStart, NextAmount());

  CVertexMgr* sparks = CVertexMgr::OfLayer(5);
  ASSERT_NE(sparks, nullptr);
  ASSERT_EQ(sparks->SlotCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CBillboard& spark = *sparks->Slot(i);
    EXPECT_EQ(spark.life, NextReal53() * 0.3 + 0.5);
    EXPECT_FLOAT_EQ(spark.width, (1.6f * NextAmount() + 0.8f) * s);
    // One draw serves both sides; a second one would shift the direction and distance below.
    EXPECT_EQ(spark.width, spark.height);
    const D3DXVECTOR3 away = NextDirection();
    const D3DXVECTOR3 target = centre + away * ((16.0f * NextAmount() + 1.0f) * s);
    ExpectNear(D3DXVECTOR3(spark.positionTrack.a[0], spark.positionTrack.a[1], spark.positionTrack.a[2]), target,
               1e-4f);
    EXPECT_EQ(spark.positionTrack.callback, &MotionLerp3);
    EXPECT_EQ(spark.alphaTrack.callback, &MotionEnvelope1);
    EXPECT_EQ(spark.alphaTrack.parameter, &EaseFlicker);
    EXPECT_EQ(spark.color, 0xFF6464C8u);
    EXPECT_FALSE(spark.depthTest);
  }
  ExpectNoFurtherDraws();
  EXPECT_EQ(ball->emitted, 1);
}

TEST_F(ThunderBallTest, TicksFollowTheFifteenMillisecondBoundariesAndTheBallEndsAtItsLastBolt) {
  CThunderBall* ball = CThunderBall::Create({0, 0, 0}, 18.0f, 1.0f, true, 0.2);  // trunc(0.2 35) = 7 bolts
  ball->sparks = 0;
  // The rows share one ball, so emitted is a running total and dt reaches back to the previous
  // row's elapsed. From 0.016 to 0.061 the boundaries 0.030, 0.045 and 0.060 are crossed, taking
  // the total from 1 to 4.
  const struct {
    double elapsed;
    double dt;
    int emitted;
  } steps[] = {{0.0, 0.0, 0}, {0.014, 0.014, 0}, {0.016, 0.002, 1}, {0.061, 0.045, 4}, {0.09, 0.029, 6}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.elapsed);
    ball->elapsed = step.elapsed;
    EXPECT_TRUE(ball->Update(step.dt));
    EXPECT_EQ(ball->emitted, step.emitted);
  }
  ball->elapsed = 0.2;
  EXPECT_FALSE(ball->Update(0.11)) << "seven ticks are due; the seventh bolt ends the ball";
  EXPECT_EQ(ball->emitted, 7);
  // The bolts are still listed because nothing here updates them; the test only calls the ball's
  // own Update.
  EXPECT_EQ(Volts().size(), 7u);
  EXPECT_EQ(CVertexMgr::OfLayer(5), nullptr) << "no sparks";
  // Update was called directly and merely returned false, so the test has to remove the ball
  // itself.
  delete ball;
}

}  // namespace
