// The lasting seals as their holder keeps them: handed back listed and kept, never ending by
// themselves; the yin-yang's emitter order, toggles and per-step rotations; the square trap's
// alphas; hiding that keeps the clocks running; a stop that ends a hidden seal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/library/seals/ground_seals.h"
#include "effect/library/library_arms.h"
#include "effect/library/seals/yinyang.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/fake_effect_holder.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::RunFrames;
using effect_census::UpdateAt;

// Drives lasting ground seals in two ways: through a holder that shows, keeps and deletes them,
// and directly with hand-picked clock values. Direct updates pass the seal's time and then the
// step that led to it, and emission depends on which tick boundaries lie inside that step. What a
// seal emitted is read back from the billboard layers, by count, colour, life or concrete type.
// The last test replays the seal's random draws in the same order to predict exact values.
const D3DXVECTOR3 kFloor(2.0f, 0.0f, -3.0f);

using FxHeldSeals = EffectLibraryTest;

// Compares addresses without looking into the effect, so it can be asked about a handle that has
// already been deleted.
bool IsListed(const CEffect* effect) {
  for (size_t i = 0; i < EffectSlotCount(); ++i) {
    if (EffectSlot(i) == effect) return true;
  }
  return false;
}

// Adds up the billboards now on the given layers; a layer named twice would be counted twice.
size_t MadeOn(std::initializer_list<int> layers) {
  size_t count = 0;
  for (int layer : layers) count += Billboards(layer).size();
  return count;
}

TEST_F(FxHeldSeals, HolderGetsTheListedSealWhichRunsUntilDeleted) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  for (int32_t id : {402, 598, 599, 719}) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    fx_test::FakeEffectHolder holder(arms);
    CEffect* held = holder.Show(id, kFloor, 1.0f);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(IsListed(held)) << "the handle is the listed object";
    EXPECT_TRUE(held->flags & kEffectKeepOnFinish);
    // Two seconds of frames, after which the seal must still be listed and still have particles
    // alive.
    RunFrames(120, 1.0 / 60.0);
    EXPECT_TRUE(IsListed(held));
    EXPECT_GT(MadeOn({2, 5, 6}), 0u);
    holder.Hide();
    EXPECT_FALSE(IsListed(held));
    // These frames run after the delete, so an engine that still held the seal would touch it
    // here.
    RunFrames(2, 1.0 / 60.0);
  }
}

TEST_F(FxHeldSeals, StopEndsASealEvenHiddenAndTheHolderStillDeletesIt) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  for (int32_t id : {402, 598, 599}) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    fx_test::FakeEffectHolder holder(arms);
    CEffect* held = holder.Show(id, kFloor, 1.0f);
    ASSERT_NE(held, nullptr);
    RunFrames(3, 0.1);
    // Hidden first, then stopped: the stop has to take effect in an update that draws nothing. One
    // frame is enough to take the seal off the list.
    held->SetFlag(0, 0);
    held->SetAlive(0);
    RunFrames(1, 0.1);
    EXPECT_FALSE(IsListed(held)) << "ended and only unlisted";
    // The keep flag leaves the finished object to its holder, which still has the same pointer.
    // Deleting it at the end of the frame as well would free it twice.
    EXPECT_EQ(holder.effect(), held);
  }  // the holder's delete is the one delete
}

TEST_F(FxHeldSeals, AnyNonZeroLevelTakesBackAStop) {
  CSquareTrap trap(kFloor, 1.0f, 0xC832C832);
  trap.SetAlive(0);
  // The stop is acted on in the update, not in SetAlive, so a non-zero level set before the next
  // update cancels it. Negative levels count as non-zero. The second stop has nothing to cancel
  // it, and the update returns false.
  trap.SetAlive(-7);
  EXPECT_TRUE(UpdateAt(trap, 0.1, 0.1));
  trap.SetAlive(0);
  EXPECT_FALSE(UpdateAt(trap, 0.2, 0.1));
}

TEST_F(FxHeldSeals, HiddenSealKeepsItsClocksAndEmitsOnlyLaterBoundaries) {
  CSquareTrap trap(kFloor, 1.0f, 0xC832C832);
  trap.SetFlag(0, 0);
  // The hidden update covers more than a second of ticks and makes nothing, yet still returns true
  // because hiding does not end the seal.
  EXPECT_TRUE(UpdateAt(trap, 1.02, 1.02));
  EXPECT_EQ(MadeOn({2, 5}), 0u);
  trap.SetFlag(1, 0);
  // 1.02 to 1.15 crosses only the glow's 1.1; nothing of the hidden time is made up.
  EXPECT_TRUE(UpdateAt(trap, 1.15, 0.13));
  EXPECT_EQ(Billboards(2).size(), 0u);
  EXPECT_EQ(Billboards(5).size(), 1u);
}

TEST_F(FxHeldSeals, SquareTrapAlphasFromTheColourAndALongFrameEmitsEveryBoundary) {
  CSquareTrap trap(kFloor, 2.0f, 0xC832C832);
  EXPECT_TRUE(UpdateAt(trap, 0.0, 0.0));
  EXPECT_EQ(MadeOn({2, 5}), 0u) << "the first update emits nothing";
  // One 0.9 step crosses four shadow ticks, 0.2 apart, nine glow ticks, 0.1 apart, and one flash
  // tick.
  EXPECT_TRUE(UpdateAt(trap, 0.9, 0.9));
  const std::vector<CBillboard*> shadows = Billboards(2);
  ASSERT_EQ(shadows.size(), 4u);
  // The alphas are shares of the colour's own alpha, 0xC8 or 200: 94 for the shadow, 60 (0x3C) for
  // the glows and 140 (0x8C) for the flash. The shadow takes the alpha but stays black.
  EXPECT_EQ(shadows[0]->desc.color, 94u << 24);
  EXPECT_EQ(shadows[0]->desc.width, 2.4f);
  const std::vector<CBillboard*> coloured = Billboards(5);
  ASSERT_EQ(coloured.size(), 9u + 1u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(coloured[i]->desc.color, 0x3C32C832u);
  EXPECT_EQ(coloured[9]->desc.color, 0x8C32C832u);
  // The flash starts at zero width and grows to 2, the trap's scale.
  EXPECT_EQ(coloured[9]->desc.width, 0.0f);
  EXPECT_EQ(coloured[9]->sizeTrack.a[0], 2.0f);
}

TEST_F(FxHeldSeals, FlowerLightPairsFlatAndFacingQuads) {
  CFlowerLight flower(kFloor, 1.0f);
  EXPECT_TRUE(UpdateAt(flower, 0.9, 0.9));
  size_t flat = 0;
  size_t facing = 0;
  for (CBillboard* quad : Billboards(5)) {
    // Layer 5 may hold other quads, so just the two paired colours are tallied. A CPrimitive
    // counts as flat and a plain billboard as facing; the two tallies must match.
    if (quad->desc.color != 0x28969632u && quad->desc.color != 0x3C969632u) continue;
    (dynamic_cast<CPrimitive*>(quad) != nullptr ? flat : facing) += 1;
  }
  EXPECT_EQ(flat, 9u + 1u);
  EXPECT_EQ(facing, 9u + 1u);
}

TEST_F(FxHeldSeals, YinyangRingsAlternateAndALongFrameTurnsEachSymbolByItsStep) {
  CYinyang seal(kFloor, 1.0f);
  EXPECT_TRUE(UpdateAt(seal, 0.0, 0.0));
  EXPECT_EQ(MadeOn({2, 5, 6}), 0u);
  // Symbols come 0.03 apart, so 23 exist at 0.69 and 50 at 1.5. The second call makes the last 27
  // in one long frame.
  EXPECT_TRUE(UpdateAt(seal, 0.69, 0.69));
  EXPECT_TRUE(UpdateAt(seal, 1.5, 0.81));
  const std::vector<CBillboard*> symbols = Billboards(2);
  ASSERT_EQ(symbols.size(), 50u);
  // Each symbol is turned by half the clock at the start of its own step. Symbol 23 gets 0.69 *
  // 0.5 = 0.345 and symbol 49 gets 1.47 * 0.5 = 0.735; using the frame's end would give them all
  // 0.75.
  for (size_t k = 23; k < 50; ++k) {
    EXPECT_EQ(symbols[k]->desc.rotation, static_cast<float>((0.69 + 0.03 * static_cast<double>(k - 23)) * 0.5));
  }
  std::vector<CBillboard*> rings;
  for (int layer : {5, 6}) {
    for (CBillboard* quad : Billboards(layer)) {
      // The life of 2.4 tells the rings from the other quads on these two layers.
      if (quad->life == 2.4) rings.push_back(quad);
    }
  }
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0]->desc.color, 0x70808080u);  // layer 5 first in the census: the second ring
  EXPECT_EQ(rings[1]->desc.color, 0xE0808080u);
  EXPECT_EQ(rings[1]->layer, 6);
}

TEST_F(FxHeldSeals, YinyangDrawsStreakThenMoteWithTheirToggles) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "yinyang",
      [] {
        // The first update emits nothing. The second, to 0.05, passes one symbol tick at 0.03 and
        // yields one symbol, one streak and one mote.
        CYinyang* seal = PlayYinyang(kFloor, 2.0f);
        UpdateAt(*seal, 0.0, 0.0);
        UpdateAt(*seal, 0.05, 0.05);
      },
      [](random_order_t& reference, const made_t& made) {
        // The reference draws must stay in the seal's own order, since moving one shifts the
        // values after it. Each has its own statement because C++ does not fix the order in which
        // operands are evaluated. The results are compared exactly, so the float constants and the
        // grouping matter too. A draw of 0.5 gives h = (0.1 + 0.2) * 2 = 0.6, hence a streak 0.06
        // wide and 1.2 high.
        const float h = (reference.Uniform() * 0.2f + 0.2f) * 2.0f;
        const float f = (reference.Uniform() * 0.100000024f + 0.9f) * 0.90000004f;
        const float a = reference.UniformBelowOne() * 6.2831855f;
        const float rise = (reference.Uniform() * 0.9000001f + 1.8f) * 2.0f / 2.0f;
        const float moteAngle = reference.UniformBelowOne() * 6.2831855f;
        const float r = reference.Uniform() * 2.0f;
        const float g = (reference.Uniform() * 0.2f + 0.2f) * 2.0f;
        const float moteRise = (reference.Uniform() * 0.5f + 2.0f) * 2.0f;
        ASSERT_EQ(made.billboards.size(), 3u);
        const CBillboard& symbol = *made.billboards[0];
        EXPECT_EQ(symbol.layer, 2);
        EXPECT_EQ(symbol.desc.color, 0x24FFFFFFu);
        EXPECT_EQ(symbol.desc.rotation, 0.0f);
        EXPECT_EQ(symbol.rotationTrack.a[0], 0.1f);
        const auto& streak = dynamic_cast<const CPrimitive&>(*made.billboards[1]);
        EXPECT_EQ(streak.layer, 6);
        EXPECT_EQ(streak.desc.color, 0xF0808080u);
        EXPECT_EQ(streak.desc.width, 0.1f * h);
        EXPECT_EQ(streak.desc.height, 2.0f * h);
        EXPECT_EQ(streak.desc.position.x, kFloor.x + std::cos(a) * (f * 2.0f));
        EXPECT_EQ(streak.positionTrack.a[1], kFloor.y + rise);
        EXPECT_TRUE(streak.alignToAxis && streak.faceCameraAroundAxis);
        const CBillboard& mote = *made.billboards[2];
        EXPECT_EQ(mote.layer, 6);
        EXPECT_EQ(mote.desc.color, 0x5A808080u);
        EXPECT_EQ(mote.desc.position.z, kFloor.z + std::sin(moteAngle) * r);
        EXPECT_EQ(mote.desc.height, 2.0f * g);
        EXPECT_EQ(mote.positionTrack.a[1], kFloor.y + moteRise);
        ASSERT_EQ(made.effects.size(), 1u);
        auto* seal = dynamic_cast<CYinyang*>(made.effects[0]);
        ASSERT_NE(seal, nullptr);
        // One streak and one mote have each flipped their toggle once; no ring is due by 0.05, so
        // its toggle is untouched.
        EXPECT_TRUE(seal->streakToggle);
        EXPECT_TRUE(seal->moteToggle);
        EXPECT_FALSE(seal->ringToggle);
      }};
  fx_test::RunRandomOrderCase(row);
}

}  // namespace
