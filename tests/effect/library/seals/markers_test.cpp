// Lasting markers and the set trap as a puppet's effect holder keeps them, the trap circle's
// head start and the ticks it keeps (and never makes up), its alphas, the barrier's steady
// bubbles, the smoke emitter's reach, the intensity that stops all but the smoke rings, and the
// twinkle's draw order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/library/library_arms.h"
#include "effect/library/seals/markers.h"
#include "effect/library/trap/set_trap.h"
#include "effect/library/trap/trap_circle.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/fake_effect_holder.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::RunFrames;
using effect_census::UpdateAt;

// Checks lasting markers both under a holder and on their own. Held ones are shown by id, moved,
// hidden and looked up in the effect list; the others are built unlisted and stepped by hand with
// a time and a step. Several tests reset the engine right after building a marker, which clears
// the particles of its head start while the unlisted marker lives on. What is then found on the
// billboard layers comes from the update under test.
const D3DXVECTOR3 kFloor(2.0f, 0.0f, -3.0f);
const D3DXVECTOR3 kElsewhere(20.0f, 1.0f, 5.0f);

using FxMarkers = EffectLibraryTest;

// Only addresses are compared, so the question is still valid after the holder has deleted the
// effect.
bool IsListed(const CEffect* effect) {
  for (size_t i = 0; i < EffectSlotCount(); ++i) {
    if (EffectSlot(i) == effect) return true;
  }
  return false;
}

// Where the effect spawns from now.
D3DXVECTOR3 SpawnPoint(CEffect* effect) {
  // A steered emitter keeps its own position, while the set trap is read through its first quad.
  // Any other type is reported as a failure, so a new held marker needs a branch here.
  if (auto* marker = dynamic_cast<CSteeredEmitter*>(effect)) return marker->position;
  if (auto* trap = dynamic_cast<CSetTrap*>(effect)) return trap->quads[0]->position;
  ADD_FAILURE() << "not a held marker";
  return {};
}

TEST_F(FxMarkers, HolderListsKeepsMovesWhereTheyFollowAndDeletesWhenHidden) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  // The set trap, 278, stays where it was put; the other four spawn from the holder's new place.
  const struct {
    int32_t id;
    bool follows;
  } cases[] = {{709, true}, {710, true}, {711, true}, {712, true}, {278, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    fx_test::FakeEffectHolder holder(arms);
    CEffect* held = holder.Show(c.id, kFloor, 2.0f);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->flags & kEffectListed);
    EXPECT_TRUE(held->flags & kEffectKeepOnFinish);
    RunFrames(90, 1.0 / 60.0);
    ASSERT_TRUE(IsListed(held)) << "a held marker never ends by itself";
    holder.Place(kElsewhere, 3.0f);
    RunFrames(2, 1.0 / 60.0);
    EXPECT_EQ(SpawnPoint(held), c.follows ? kElsewhere : kFloor);
    holder.Hide();
    EXPECT_FALSE(IsListed(held));
    RunFrames(2, 1.0 / 60.0);
  }
}

TEST_F(FxMarkers, CircleTrapStartsASecondInAndKeepsItsTicksFromThere) {
  CCircleTrap trap(kFloor, 1.0f);
  // The constructor has already played one second, though the trap is on no list yet.
  EXPECT_EQ(trap.elapsed, 1.0);
  EXPECT_EQ(trap.listIndex, -1);
  const std::vector<CBillboard*> shadows = Billboards(2);
  ASSERT_EQ(shadows.size(), 5u);
  for (size_t k = 0; k < shadows.size(); ++k) {
    // The shadows were made 0.2 apart from time zero, so the oldest comes first with age 1.0 and
    // the fifth has age 0.2. The tolerance absorbs the rounding of 0.2.
    EXPECT_NEAR(shadows[k]->elapsed, 1.0 - 0.2 * static_cast<double>(k), 1e-12);
    EXPECT_EQ(shadows[k]->desc.color, 0x78000000u);
  }
  EXPECT_EQ(Billboards(5).size(), 10u + 1u + 10u);  // sigils, a flash, glows

  // The first listed update has no step; the next flash is due at 1.2.
  EXPECT_TRUE(UpdateAt(trap, 1.0, 0.0));
  EXPECT_EQ(Billboards(2).size(), 5u);
  EXPECT_TRUE(UpdateAt(trap, 1.25, 0.25));
  ASSERT_EQ(Billboards(2).size(), 6u);
  // The new shadow's age equals the whole 0.25 step.
  EXPECT_EQ(Billboards(2)[5]->elapsed, 0.25);
  // The step to 1.25 passes the ticks at 1.1 and 1.2: two sigils, one flash and two glows join the
  // 21 quads of the head start.
  EXPECT_EQ(Billboards(5).size(), 21u + 2u + 1u + 2u);
}

TEST_F(FxMarkers, CircleTrapMakesNothingWhileStoppedAndDoesNotCatchUp) {
  CCircleTrap trap(kFloor, 1.0f);
  effect_test::ResetEffectEngine();  // the head start's particles; the unlisted trap stays
  trap.SetAlive(0);
  // Twenty steps of 0.05 run from 1.0 to 2.0. Intensity zero silences the trap but does not end
  // it, so each update still returns true.
  for (int frame = 1; frame <= 20; ++frame) EXPECT_TRUE(UpdateAt(trap, 1.0 + 0.05 * frame, 0.05));
  EXPECT_TRUE(Billboards(2).empty());
  EXPECT_TRUE(Billboards(5).empty());
  trap.SetAlive(255);
  // From 2.01 to 2.03 no boundary is passed: the ticks of the stopped time are not made up.
  EXPECT_TRUE(UpdateAt(trap, 2.03, 0.02));
  EXPECT_TRUE(Billboards(2).empty());
  EXPECT_TRUE(Billboards(5).empty());
  // This step passes 2.1, a tick for sigil and glow; the next shadow is not due until 2.2.
  EXPECT_TRUE(UpdateAt(trap, 2.15, 0.12));
  EXPECT_TRUE(Billboards(2).empty());
  EXPECT_EQ(Billboards(5).size(), 2u);  // a sigil and its glow
}

TEST_F(FxMarkers, CircleTrapAlphasFollowIntensityAndColourButNotTheShadow) {
  // With colour alpha 0x64, or 100, full intensity gives 60 and 70. At 128 those become 60 * 128 /
  // 255 = 30.1 and 70 * 128 / 255 = 35.1, cut to 30 and 35. A colour alpha of zero leaves both at
  // zero.
  const struct {
    int intensity;
    uint32_t color;
    uint32_t sigil_alpha, flash_alpha;
  } cases[] = {{128, 0x64FFFFFF, 30, 35}, {255, 0x64FFFFFF, 60, 70}, {255, 0x00FFFFFF, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensity);
    CCircleTrap trap(kFloor, 1.0f);
    // The head start's quads were made before the intensity and colour below were set, so they
    // must go or they would fail the alpha checks.
    effect_test::ResetEffectEngine();
    trap.SetAlive(c.intensity);
    trap.SetColor(c.color);
    ASSERT_TRUE(UpdateAt(trap, 1.25, 0.25));
    ASSERT_EQ(Billboards(2).size(), 1u);
    EXPECT_EQ(Billboards(2)[0]->desc.color, 0x78000000u);
    size_t sigils = 0;
    for (const CBillboard* quad : Billboards(5)) {
      const uint32_t alpha = quad->desc.color >> 24;
      // The three kinds share layer 5 and are told apart by shape: a glow is no CPrimitive, a
      // flash is one that starts at zero width, and the rest are sigils.
      if (dynamic_cast<const CPrimitive*>(quad) == nullptr) {
        EXPECT_EQ(alpha, c.sigil_alpha) << "glow";
      } else if (quad->desc.width == 0.0f) {
        EXPECT_EQ(alpha, c.flash_alpha) << "flash";
      } else {
        ++sigils;
        EXPECT_EQ(alpha, c.sigil_alpha) << "sigil";
      }
    }
    // Without this count the loop would pass even if no sigil had been made.
    EXPECT_EQ(sigils, 2u);
    effect_test::ResetEffectEngine();
  }
}

TEST_F(FxMarkers, MagicBarrierOfItsIdShowsSixBubblesOfAgesZeroToOneAndAHalf) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  fx_test::FakeEffectHolder holder(arms);
  ASSERT_NE(holder.Show(711, kFloor, 1.0f), nullptr);
  // Showing the barrier leaves 60 quads on the layer, and the first frame brings them down to six.
  // Their ages rise by 0.3 in list order, from 0 to 1.5.
  EXPECT_EQ(Billboards(5).size(), 60u);
  RunFrames(1, 1.0 / 60.0);
  std::vector<double> ages;
  for (const CBillboard* bubble : Billboards(5)) ages.push_back(bubble->elapsed);
  ASSERT_EQ(ages.size(), 6u);
  for (size_t i = 0; i < ages.size(); ++i) EXPECT_NEAR(ages[i], 0.3 * static_cast<double>(i), 1e-12);
}

TEST_F(FxMarkers, SmokeEmitterPutsItsTriosOneToSixUnitsAwayAtScaleTwo) {
  // The emitter is returned unlisted, so the test owns it and must delete it.
  std::unique_ptr<CSmokeTest> smoke(LaunchSmokeTest(kFloor, 2.0f));
  EXPECT_EQ(smoke->listIndex, -1);
  EXPECT_TRUE(UpdateAt(*smoke, 3.0, 3.0));
  const std::vector<CBillboard*> puffs = Billboards(2);
  // Three seconds give 50 trios, one for each 0.06 seconds.
  ASSERT_EQ(puffs.size(), 3u * 50u);
  // At least one puff must lie under the emitter, which shows that the directions are not limited
  // to the upper half.
  bool below = false;
  for (const CBillboard* puff : puffs) {
    const D3DXVECTOR3 offset = puff->desc.position - kFloor;
    const float distance = D3DXVec3Length(&offset);
    EXPECT_GE(distance, 1.0f - 1e-4f);
    EXPECT_LE(distance, 6.0f + 1e-4f);
    EXPECT_EQ(puff->desc.color & 0x00FFFFFFu, 0x808080u);
    below = below || puff->desc.position.y < kFloor.y;
  }
  EXPECT_TRUE(below);
}

TEST_F(FxMarkers, IntensityZeroStopsEveryMarkerButTheSmokeRings) {
  // Each row builds its marker afresh through a function, because the loop takes ownership and
  // deletes it.
  const struct {
    const char* name;
    std::function<CEffect*()> make;
    bool spawns;
  } cases[] = {
      {"circle trap", [] { return new CCircleTrap(kFloor, 1.0f); }, false},
      {"twinkle", [] { return LaunchTwinkle(kFloor, 1.0f); }, false},
      {"smoke emitter", [] { return LaunchSmokeTest(kFloor, 1.0f); }, false},
      {"barrier", [] { return new CMagicBarrier(kFloor, 1.0f); }, false},
      {"smoke rings", [] { return new CEncount(kFloor, 1.0f); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CEffect> marker(c.make());
    effect_test::ResetEffectEngine();
    marker->SetAlive(0);
    // Zero intensity must not end any of these markers, so the update returns true whether or not
    // something spawns.
    EXPECT_TRUE(UpdateAt(*marker, 3.0, 0.6));
    EXPECT_EQ(!Billboards(2).empty() || !Billboards(5).empty(), c.spawns);
    effect_test::ResetEffectEngine();
  }
}

// This has its own suite name because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(FxMarkersRandomOrder, TwinkleDrawsLifeSizeTurnPlaceRiseSpinThenPeak) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "twinkle",
      [] {
        std::unique_ptr<CTwinkle> twinkle(LaunchTwinkle(kFloor, 2.0f));
        twinkle->SetAlive(128);
        UpdateAt(*twinkle, 0.2, 0.2);
      },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 1u);
        const CBillboard& sparkle = *made.billboards[0];
        // The draws are repeated in the twinkle's order, one to a statement, and the results are
        // compared exactly. The life is 0.5 to 0.8 of 2.2, that is 1.1 to 1.76 seconds.
        const double lifetime = 2.2f * reference.UniformIn(0.5f, 0.8f);
        const float half = reference.UniformIn(0.3f, 0.6f) * 2.0f;
        const float rho = 6.2831855f * reference.UniformBelowOne();
        const float phi = 6.2831855f * reference.UniformBelowOne();
        const float r = reference.Uniform() * 2.0f;
        const float rise = reference.UniformIn(2.0f, 2.5f) * 2.0f;
        const float spin = reference.UniformIn(-6.2831855f, 6.2831855f);
        // The remainder is 0 to 74, so the peak is 180 to 254 before the intensity is applied. The
        // division is done in integers: a remainder of 20 gives 200 * 128 / 255 = 100. Dividing in
        // floats would keep a fraction and miss the exact match below.
        const uint32_t peak = (180 + reference.U32() % 75) * 128 / 255;
        EXPECT_EQ(sparkle.layer, 5);
        EXPECT_EQ(sparkle.life, lifetime);
        EXPECT_EQ(sparkle.desc.width, half);
        EXPECT_EQ(sparkle.desc.rotation, rho);
        // The top byte is zero: the sparkle starts invisible and its alpha track leads to the
        // peak.
        EXPECT_EQ(sparkle.desc.color, 0x505050u);
        EXPECT_EQ(sparkle.desc.position.x, kFloor.x + r * std::cos(phi));
        EXPECT_EQ(sparkle.positionTrack.a[1], kFloor.y + rise);
        EXPECT_EQ(sparkle.rotationTrack.a[0], rho + spin);
        EXPECT_EQ(sparkle.alphaTrack.a[0], static_cast<float>(peak) / 255.0f);
      }};
  fx_test::RunRandomOrderCase(row);
}

}  // namespace
