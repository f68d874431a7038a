// The strike grid and the lightning bomb take their random values in the order they are meant
// to: cells as pairs of integers until a free one, the bomb's sphere arcs, coin-tossed radial arcs
// and sparkles; each bolt's own jitter draws are skipped by its segment count.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/lightning/lightning_run.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/thunder/thunder.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using fx_test::made_t;
using fx_test::random_order_t;

// Each row of the case table pairs a lambda that builds and updates one effect with a lambda that
// replays its draws from a reference generator and compares the results with the effects made. The
// replay has to take the same kinds of draw in the same order and number, because one draw too
// many or too few shifts every value after it. That is why even values that are not compared are
// still drawn or skipped, and why bolts and sparkles are walked in the order they were made.
constexpr float kTwoPiF = 6.2831855f;
const D3DXVECTOR3 kCentre(1.0f, 2.0f, 3.0f);

void ExpectNear3(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A bolt's path: one direction (two draws) and an amount per inner point, then the slide.
void SkipBoltPath(random_order_t& reference, const CEffectThunder& bolt) {
  // A bolt with pointCount 5 has four inner points, so 3 * 4 + 1 = 13 draws are skipped.
  reference.Skip(3 * (bolt.pointCount - 1) + 1);
}

// Keeps the order of made.effects, which the checks rely on when they index bolts by strike.
template <class Kind>
std::vector<Kind*> Only(const made_t& made) {
  std::vector<Kind*> found;
  for (CEffect* effect : made.effects) {
    if (auto* kind = dynamic_cast<Kind*>(effect)) found.push_back(kind);
  }
  return found;
}

TEST(FxThunderRandomOrder, StrikeCellsAndBombArcs) {
  const fx_test::random_order_case_t cases[] = {
      {"strike cells",
       [] {
         auto* thunder = new CThunder(kCentre, 1.0f, 1.0f, 40.0f);
         // Strikes fall 0.01 s apart, so 0.035 s gives three in a single update and lies midway
         // between two of them, where rounding cannot change the count.
         thunder->elapsed = 0.035;
         thunder->Update(0.035);
       },
       [](random_order_t& reference, const made_t& made) {
         const std::vector<CLightningVolt*> bolts = Only<CLightningVolt>(made);
         ASSERT_EQ(bolts.size(), 9u);
         int cells[36] = {};
         // Cell 21 is a = 3, b = 3. It is taken before the first strike, so a pair that lands on
         // it must be drawn again.
         cells[21] = 1;
         for (int strike = 0; strike < 3; ++strike) {
           int a = 0, b = 0;
           // A rejected pair still costs its two draws, and a is drawn before b.
           do {
             a = reference.Int(0, 2147483647) % 6;
             b = reference.Int(0, 2147483647) % 6;
           } while (cells[6 * a + b] != 0);
           cells[6 * a + b] = 1;
           // Cells are 6 wide and centred on kCentre: a = 0 gives -15, a = 3 gives +3 and a = 5
           // gives +15.
           const D3DXVECTOR3 at = kCentre + D3DXVECTOR3((a - 2.5f) * 6.0f, 0.0f, (b - 2.5f) * 6.0f);
           for (int k = 0; k < 3; ++k) {
             const CLightningVolt& bolt = *bolts[3 * strike + k];
             ExpectNear3(bolt.c, at);
             EXPECT_TRUE(bolt.taper);
             SkipBoltPath(reference, bolt);
           }
         }
       }},
      {"bomb arcs",
       [] {
         auto* bomb = new CThunderBomb(kCentre, 2.0f);
         bomb->elapsed = 0.021;
         bomb->Update(0.021);
       },
       [](random_order_t& reference, const made_t& made) {
         const std::vector<CLightningRun*> arcs = Only<CLightningRun>(made);
         ASSERT_FALSE(arcs.empty());
         // Index of the next arc to match; it must end at arcs.size(), so an arc the replay did
         // not foresee fails the test.
         size_t next = 0;
         {  // one sphere arc at the update's start: 40 % of its radius
           const double life = 0.2 + 0.15 * reference.Uniform();
           const float window = 0.4f + 0.4f * reference.Uniform();
           const float width = 2.0f * 2.0f * (0.1f + 0.1f * reference.Uniform()) * 0.4f;
           const float radius = 5.0f * 2.0f * (0.9f + 0.2f * reference.Uniform()) * 0.4f;
           const float yaw = kTwoPiF * reference.Uniform();
           const float pitch = kTwoPiF * reference.Uniform();
           float sweeps[2];
           // Two draws per sweep: a size between a quarter and a half turn, then a sign from the
           // lowest bit. The first sweep turns the yaw, the second the pitch.
           for (float& sweep : sweeps) {
             const float size = 1.5707964f + 1.5707964f * reference.Uniform();
             sweep = (reference.U32() & 1u) != 0 ? size : -size;
           }
           const CLightningRun& arc = *arcs[next++];
           EXPECT_DOUBLE_EQ(arc.lifetime, life);
           EXPECT_FLOAT_EQ(arc.trail, window);
           EXPECT_FLOAT_EQ(arc.width, width);
           EXPECT_FALSE(arc.depthTest);
           ExpectNear3(arc.a, kCentre + radius * DirectionFromAngles(yaw, pitch));
           ExpectNear3(arc.c, kCentre + radius * DirectionFromAngles(yaw + sweeps[0], pitch + sweeps[1]));
           SkipBoltPath(reference, arc);
         }
         for (int tick = 0; tick < 2; ++tick) {  // radial arcs on a coin
           // A lost toss costs this one draw and makes no arc, so the number of arcs depends on
           // the random state.
           if ((reference.U32() & 1u) == 0) continue;
           ASSERT_LT(next, arcs.size());
           const float growth = 0.8f + 0.4f * reference.Uniform();
           const double life = 0.2 + 0.15 * reference.Uniform();
           reference.Uniform();  // width
           const float radius = 5.0f * 2.0f * (0.9f + 0.2f * reference.Uniform()) * growth;
           const float yaw = kTwoPiF * reference.UniformBelowOne();
           const float pitch = kTwoPiF * reference.UniformBelowOne();
           reference.Skip(2);  // the bend's direction
           const CLightningRun& arc = *arcs[next++];
           EXPECT_DOUBLE_EQ(arc.lifetime, life);
           ExpectNear3(arc.a, kCentre);
           // The radius lies between 10 * 0.9 * 0.8 = 7.2 and 10 * 1.1 * 1.2 = 13.2, so the arc
           // ends 36 to 66 from the centre.
           ExpectNear3(arc.c, kCentre + 5.0f * radius * DirectionFromAngles(yaw, pitch));
           SkipBoltPath(reference, arc);
         }
         EXPECT_EQ(next, arcs.size());
         const std::vector<CBillboard*>& sparkles = made.billboards;
         ASSERT_EQ(sparkles.size(), 4u);
         for (uint32_t k = 0; k < 4; ++k) {
           const double life = 0.5 + 0.3 * reference.Uniform();
           // Size goes by odd or even k and colour by the first or second pair, so each colour
           // appears once small and once large.
           const float half = (1.0f + reference.Uniform()) * 2.0f * (k % 2 != 0 ? 1.0f : 0.5f);
           const float distance = (4.0f + 3.0f * reference.Uniform()) * 2.0f;
           const float yaw = kTwoPiF * reference.UniformBelowOne();
           const float pitch = kTwoPiF * reference.UniformBelowOne();
           const CBillboard& sparkle = *sparkles[k];
           EXPECT_DOUBLE_EQ(sparkle.life, life);
           EXPECT_FLOAT_EQ(sparkle.desc.width, half);
           EXPECT_EQ(sparkle.desc.color & 0xFFFFFFu, k < 2 ? 0xC85032u : 0x969632u);
           EXPECT_FALSE(sparkle.depthTest);
           const D3DXVECTOR3 target = kCentre + distance * DirectionFromAngles(yaw, pitch);
           ExpectNear3(D3DXVECTOR3(sparkle.positionTrack.a[0], sparkle.positionTrack.a[1],
                                   sparkle.positionTrack.a[2]),
                       target);
         }
       }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

}  // namespace
