// Kyper bursts: the Bezier path at its ends and middle, a burst's draw order with its cells from
// the sheet's second row and its trickling delays, the collapsed burst of scale 0, and the
// whirl's ring column.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/library/bursts/kyper.h"
#include "effect/library/library_arms.h"
#include "effect/library/auras/upper.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(2.0f, 1.0f, 0.0f);

using FxKyper = EffectLibraryTest;

TEST_F(FxKyper, BezierStartsAtTheStartBendsTowardsTheControlAndEndsAtTheEnd) {
  const float start[3] = {0.0f, 4.0f, 0.0f};
  const float control[3] = {2.0f, 0.0f, 0.0f};
  const float end[3] = {4.0f, 2.0f, 1.0f};
  float out[3];
  // After the easing come the control point and then the end. Swapping them still compiles, as
  // both are plain float arrays, but would bend the path to the wrong place.
  ASSERT_TRUE(TrackBezier3(out, start, 0.0, 2.0, EaseLinear, control, end));
  EXPECT_EQ(out[1], 4.0f);
  ASSERT_TRUE(TrackBezier3(out, start, 1.0, 2.0, EaseLinear, control, end));
  // Half the time is half the path under linear easing. The control point only pulls: y would be 3
  // on a straight line, drops to 1.5 here, and does not reach the control's 0.
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[1], 1.5f);  // 0.25 S + 0.5 P + 0.25 Q
  EXPECT_EQ(out[2], 0.25f);
  ASSERT_TRUE(TrackBezier3(out, start, 2.0, 2.0, EaseLinear, control, end));
  EXPECT_EQ(out[0], 4.0f);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[2], 1.0f);
}

TEST_F(FxKyper, BurstDrawsEachParticleWholeAndTricklesOutAfterItsDelay) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  // The reference repeats every draw of a particle before the next particle begins. Drawing one
  // property for all 30 particles first would use the same numbers in another order and fail.
  const fx_test::random_order_case_t row = {
      "kyper burst",
      [] { SpawnKyperBurst(kAt, 0.6f, 2.0f, 1.5f, 1.0, 0.3); },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 30u);
        for (size_t i = 0; i < 30; ++i) {
          SCOPED_TRACE(i);
          const double life = (0.8 + 0.4 * reference.Unit()) * 1.0;
          const float z = (0.8f + 0.4f * reference.Uniform()) * 0.6f;
          const float a0 = reference.Uniform() * 6.2831855f;
          // The cell comes from a draw over the full range reduced modulo 4. Drawing from 0 to 3
          // directly could pick another cell from the same random state.
          const int cell = reference.Int(0, 2147483647) % 4;
          const float theta = reference.UniformBelowOne() * 6.2831855f;
          const float ring = (0.9f + 0.2f * reference.Uniform()) * 2.0f * 0.5f;
          const float lift = (1.4f + 0.2f * reference.Uniform()) * 1.5f;
          // These three draws shape the rest of the path, which is not checked here. They are
          // taken all the same, so that the turn and the delay read the right numbers.
          reference.Uniform();  // control
          reference.Uniform();  // end
          reference.Uniform();  // end height
          const float turn = (2.0f * reference.Uniform() - 1.0f) * 3.14159274f / 3.0f;
          // The draw is subtracted from 1, so a draw of 0 gives the longest delay, 0.9 s, and a
          // draw of 1 the shortest, 0.3 s.
          const double delay = 0.3 + 0.6 * (1.0 - reference.Unit());
          const CBillboard& particle = *made.billboards[i];
          EXPECT_EQ(particle.layer, 2);
          EXPECT_EQ(particle.life, life);
          EXPECT_EQ(particle.desc.width, z);
          // The sheet has four columns and four rows. The column follows the random cell, while v
          // stays between 0.25 and 0.5, the second row.
          EXPECT_EQ(particle.desc.uv[0], 0.25f * static_cast<float>(cell));
          EXPECT_EQ(particle.desc.uv[1], 0.25f);
          EXPECT_EQ(particle.desc.uv[3], 0.5f);
          EXPECT_EQ(particle.desc.position.x, kAt.x + std::cos(theta) * ring);
          EXPECT_EQ(particle.desc.position.y, kAt.y + lift);
          EXPECT_EQ(particle.rotationTrack.a[0], a0 + turn);
          EXPECT_EQ(particle.elapsed, -delay);
          EXPECT_LE(delay, 0.9);
          EXPECT_GE(delay, 0.3);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxKyper, ScaleZeroCollapsesTheBurstButStillMakesIt) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  // With a scale of 0 the ring radius and the lift vanish, so all particles land exactly on the
  // request's position. The burst and its column must still be created.
  request.id = 404;
  request.position = kAt;
  request.scale = 0.0f;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<CBillboard*> particles = Billboards(2);
  ASSERT_EQ(particles.size(), 30u);
  for (CBillboard* particle : particles) EXPECT_EQ(particle->desc.position, kAt);
  const std::vector<CUpper*> columns = ListedEffects<CUpper>();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0]->color, 0xC864FA14u);
}

TEST_F(FxKyper, WhirlClimbsItsColumnWithTwoRingsALevel) {
  PlayKyperWhirl(kAt, 1.0f);
  EXPECT_EQ(Billboards(2).size(), 90u) << "three bursts";
  size_t rings = 0;
  for (CBillboard* quad : Billboards(5)) {
    // Other quads may share layer 5, so the rings are recognised by their exact colour.
    if (quad->desc.color != 0x3CFFFFFFu) continue;
    const float f = (quad->desc.position.y - kAt.y) / 4.4f;
    // The start of a ring follows its height: a fraction f of the 4.4 column starts at f seconds,
    // the second ring of the level 0.3 s later. At 1.1 up, f is 0.25 and the starts are 0.25 and
    // 0.55. Rounding to twentieths removes the float error left by working f back from the
    // position.
    const double late = -quad->elapsed - static_cast<double>(std::round(f * 20.0f) / 20.0f);
    EXPECT_TRUE(std::fabs(late) < 1e-6 || std::fabs(late - 0.3) < 1e-6) << late;
    ++rings;
  }
  EXPECT_EQ(rings, 40u);
}

}  // namespace
