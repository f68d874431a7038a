// Ground fires: the run ahead that fills the column with puffs already aged, the ways the
// holder can end it (and the ones that change nothing), the puff's climb and the order of its
// random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/fire/ground_fire.h"
#include "effect/library/library_arms.h"
#include "effect/motion.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::UpdateAt;

const D3DXVECTOR3 kGround(2.0f, 0.0f, 3.0f);

using FxGroundFire = EffectLibraryTest;

// What one id must produce. The lifetime is used twice: as the length of the run ahead and as the
// life of a single puff, so the column is full when the oldest puffs are about to end.
struct run_ahead_case_t {
  int32_t id;
  int layer;
  double lifetime;
  uint32_t color;
  float rise;
};

TEST_F(FxGroundFire, RunAheadStartsEachPuffAgedAsIfItBeganThen) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const run_ahead_case_t cases[] = {{282, 5, 0.6, 0xA0C85032, 8.0f}, {283, 2, 3.0, 0xA0A0A0A0, 39.0f}};
  for (const run_ahead_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kGround;
    request.scale = 2.0f;
    // The caller gets the fire back and owns it, already run ahead by one lifetime inside the
    // dispatch.
    const std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
    auto* fire = dynamic_cast<CGroundFire*>(held.get());
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->listIndex, -1);
    // Back at zero after the run ahead, so puffs made from now on start new instead of aged.
    EXPECT_EQ(fire->prewarm_age, 0.0f);
    EXPECT_EQ(fire->rise, c.rise);
    EXPECT_NEAR(fire->elapsed, c.lifetime, 1e-9);
    const std::vector<CBillboard*> puffs = Billboards(c.layer);
    // A puff per 0.06 s; the last boundary may fall either side of the sum in binary.
    const size_t due = static_cast<size_t>(std::lround(c.lifetime / 0.06));
    ASSERT_GE(puffs.size(), due - 1);
    ASSERT_LE(puffs.size(), due);
    // The first comes at step 3 (elapsed 4/60 passes 0.06), aged T − 3/60.
    EXPECT_EQ(puffs[0]->elapsed, static_cast<double>(static_cast<float>(c.lifetime - 3.0 / 60.0)));
    for (size_t i = 1; i < puffs.size(); ++i) {
      // Puffs can start only on a step of 1/60 s, so the gap may miss 0.06 s by up to one step.
      // Later puffs are younger, but even the last has some age.
      EXPECT_NEAR(puffs[i - 1]->elapsed - puffs[i]->elapsed, 0.06, 1.0 / 60.0 + 1e-6);
      EXPECT_GT(puffs[i]->elapsed, 0.0);
    }
    for (const CBillboard* puff : puffs) {
      EXPECT_EQ(puff->desc.color, c.color);
      EXPECT_DOUBLE_EQ(puff->life, c.lifetime);
      EXPECT_LE(std::hypot(puff->desc.position.x - kGround.x, puff->desc.position.z - kGround.z), 2.0f + 1e-5f);
    }
  }
}

// A colour with any alpha above zero, a new position and a non-zero alive value must all leave the
// fire as it was. Zero alpha or zero alive ends it, yet the update that reports the end still lays
// the puff due in it.
TEST_F(FxGroundFire, OnlyAlphaZeroOrAliveZeroEndItAfterThatUpdatesPuffs) {
  struct end_case_t {
    bool by_colour;
  };
  for (const end_case_t c : {end_case_t{true}, end_case_t{false}}) {
    SCOPED_TRACE(c.by_colour);
    effect_test::ResetEffectEngine();
    CGroundFire fire(kGround, 0xA0C85032, true, 1.0f, 4.0f);
    fire.SetColor(0x01FFFFFF);
    fire.SetPosition(D3DXVECTOR3(50.0f, 0.0f, 50.0f));
    fire.SetAlive(7);
    // The step from 0.05 to 0.07 s passes 0.06 and lays the first puff.
    EXPECT_TRUE(UpdateAt(fire, 0.07, 0.02));
    EXPECT_EQ(fire.color, 0xA0C85032u);
    EXPECT_EQ(fire.position, kGround);
    if (c.by_colour) {
      fire.SetColor(0x00FFFFFF);
    } else {
      fire.SetAlive(0);
    }
    // The step from 0.07 to 0.13 s passes 0.12, so a second puff is due in the very update that
    // returns false.
    EXPECT_FALSE(UpdateAt(fire, 0.13, 0.06));
    const std::vector<CBillboard*> puffs = Billboards(5);
    ASSERT_EQ(puffs.size(), 2u);
    // The ending colour is a signal only: the last puff keeps the fire's original colour and
    // place.
    EXPECT_EQ(puffs[1]->desc.color, 0xA0C85032u);
    EXPECT_LE(std::hypot(puffs[1]->desc.position.x - kGround.x, puffs[1]->desc.position.z - kGround.z), 1.0f + 1e-5f);
  }
}

// Five draws make up a puff: size, rotation, direction, distance and lift. Swapping any two in the
// spawner changes the values compared here.
TEST(FxGroundFireRandomOrder, PuffDrawsSizeTurnPlaceThenLift) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "smoke puff", [] { SpawnGroundSmokePuff(kGround, 0xA0A0A0A0, 2.0f, 10.0f, 3.0, 0.5); },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 1u);
        const CBillboard& puff = *made.billboards[0];
        const float half = (0.6f + 0.3f * reference.Uniform()) * 2.0f;
        const float rotation = 6.2831855f * reference.UniformBelowOne();
        const float a = 6.2831855f * reference.UniformBelowOne();
        const float d = reference.Uniform() * 2.0f;
        // The random factor runs from 0.75 to 1.25. The rise of 10 is divided by 9, the square of
        // the 3 s life, as this is a second-order term.
        const float lift = (0.75f + 0.5f * reference.Uniform()) * 10.0f / 9.0f;
        EXPECT_EQ(puff.layer, 2);
        EXPECT_EQ(puff.desc.width, half);
        EXPECT_EQ(puff.desc.rotation, rotation);
        EXPECT_EQ(puff.desc.position.x, kGround.x + d * std::cos(a));
        EXPECT_FLOAT_EQ(puff.positionTrack.a[1], 2.0f / 3.0f);
        EXPECT_FLOAT_EQ(puff.positionTrack.b[1], lift);
        EXPECT_FLOAT_EQ(puff.sizeTrack.a[0], 2.4f * half);
        // The age passed in becomes the starting elapsed time, which is how the run ahead makes
        // puffs that are already partly through their life.
        EXPECT_EQ(puff.elapsed, 0.5);
      }};
  fx_test::RunRandomOrderCase(row);
}

}  // namespace
