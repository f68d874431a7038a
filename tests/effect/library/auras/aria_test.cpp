// Chant aria: the element colours, the ring window and size, the streaks' lengths and alphas in
// their draw order, the holder's setters, and the arms' lifetimes and elements.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/auras/aria.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

constexpr int kLayer = 5;
const D3DXVECTOR3 kOrigin(0.0f, 0.0f, 0.0f);

// The rings: the billboards drawn from the "circle_17" quad of no size at the start.
std::vector<CBillboard*> Rings() {
  std::vector<CBillboard*> rings;
  for (CBillboard* made : Billboards(kLayer)) {
    // A ring's growth is in its size track, so desc.width stays at the 0 it started with. A
    // streak's width is a positive share of its length, which keeps the two apart.
    if (made->desc.width == 0.0f) rings.push_back(made);
  }
  return rings;
}

// Runs the aria frame by frame at 1/60 s until it ends.
int RunToEnd(CAria& aria) {
  int frames = 0;
  effect_census::RunFrames(1, 0.0);
  // Reads the flags after the aria has finished, so the caller must have set kEffectKeepOnFinish;
  // otherwise the list would already have deleted it. The zero-length frame before the loop is not
  // counted.
  while (aria.flags & kEffectListed) {
    // Gives up after 600 frames, 10 s, so an aria that does not end cannot hang the test.
    if (++frames > 600) break;
    effect_census::RunFrames(1, 1.0 / 60.0);
  }
  return frames;
}

using FxAria = EffectLibraryTest;

TEST_F(FxAria, ElementsColourTheStreaksAndOthersAreWhite) {
  struct element_case_t {
    int element;
    uint32_t outer, a, b;
  };
  // Colours here are plain RGB; the alpha is put on top when a part is made. 0 and 8 have no
  // colours of their own and fall back to white.
  const element_case_t cases[] = {{1, 0xFF6446, 0xC83232, 0xC86432}, {3, 0x64F064, 0x64F064, 0x32C832},
                                  {7, 0x5FBEFF, 0x6464C8, 0x3232C8}, {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
                                  {8, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
  for (const element_case_t& c : cases) {
    SCOPED_TRACE(c.element);
    CAria* aria = LaunchElementAria(kOrigin, c.element, 1.0f, 1.0);
    EXPECT_EQ(aria->outer_colour, c.outer);
    EXPECT_EQ(aria->inner_colours[0], c.a);
    EXPECT_EQ(aria->inner_colours[1], c.b);
  }
}

TEST_F(FxAria, RingsPulseFromPointThreeUntilATenthBeforeTheEndAndGrowToEighteen) {
  std::vector<std::string> sounds;
  // The observer holds a reference to the local vector, so it is taken off again right after the
  // constructor, whose sound is the one under test.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  auto* aria = new CAria(kOrigin, 0x6464C8, 0x3232C8, 0x643296, 1.2, 10.0f);
  set_effect_sound_observer({});
  EXPECT_EQ(sounds, (std::vector<std::string>{"ef805"}));
  // The constructor moves the given position by -1 in z, while SetPosition, used further down,
  // takes its argument unchanged.
  EXPECT_EQ(aria->position, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
  // Kept by the collector, with every ring, also those already over.
  effect_census::Collector<CAria> seen({kLayer});
  seen.Frames(1, 0.0);
  int frames = 0;
  while (aria->flags & kEffectListed) {
    ASSERT_LT(++frames, 600);
    seen.Frames(1, 1.0 / 60.0);
  }
  // Boundaries 0.4, 0.6, 0.8 and 1.0 lie inside (0.3, 1.1).
  std::vector<CBillboard*> rings;
  for (CBillboard* made : seen.Of<CBillboard>(kLayer)) {
    if (made->desc.width == 0.0f) rings.push_back(made);
  }
  // Rings come every 0.2 s, strictly after 0.3 s and before the lifetime less 0.1 s. With 1.2 s
  // the boundaries at 0.2 and 1.2 fall outside, which leaves four.
  ASSERT_EQ(rings.size(), 4u);
  for (const CBillboard* ring : rings) {
    EXPECT_EQ(ring->desc.color, 0xFF6464C8u);
    // The constructor keeps three quarters of the size it is given, 10 to 7.5, and a ring grows to
    // 2.4 times that: 18.
    EXPECT_FLOAT_EQ(ring->sizeTrack.a[0], 18.0f);
    EXPECT_DOUBLE_EQ(ring->life, 0.6);
    EXPECT_FALSE(ring->depthTest);
  }
}

TEST_F(FxAria, ShortAriaOrRingsOffMakeNoRings) {
  // At 0.35 s the ring window would run from 0.3 to 0.25 and is empty. Streaks still appear, which
  // shows that the aria did run.
  auto* brief = new CAria(kOrigin, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0.35, 1.0f);
  brief->flags |= kEffectKeepOnFinish;
  // The finished aria leaves the list without being deleted, so the unique_ptr can own it. It has
  // to finish before the engine is reset below: a listed aria would be deleted by both.
  const std::unique_ptr<CAria> ownedBrief(brief);
  RunToEnd(*brief);
  EXPECT_TRUE(Rings().empty());
  EXPECT_FALSE(Billboards(kLayer).empty());

  effect_test::ResetEffectEngine();
  auto* quiet = new CAria(kOrigin, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.2, 1.0f);
  // Flag 0 set to 0 turns the rings off. The lifetime of 1.2 s would otherwise give four, and the
  // one made at 1.0 s would still be alive at the end of the run.
  quiet->SetFlag(0, 0);
  quiet->flags |= kEffectKeepOnFinish;
  const std::unique_ptr<CAria> ownedQuiet(quiet);
  RunToEnd(*quiet);
  EXPECT_TRUE(Rings().empty());
}

TEST_F(FxAria, HolderMovesScalesAndFadesWhatComesNext) {
  auto* aria = new CAria(kOrigin, 0xFF6446, 0xC83232, 0xC86432, 1.2, 4.0f);
  aria->flags |= kEffectKeepOnFinish;
  const std::unique_ptr<CAria> owned(aria);
  const D3DXVECTOR3 moved(3.0f, 1.0f, 2.0f);
  // The setters come before the first frame because they affect parts made afterwards; every
  // billboard found below must carry the new position and alpha.
  aria->SetPosition(moved);
  aria->SetScale(2.0f);
  aria->SetAlive(0);
  const int frames = RunToEnd(*aria);
  // 1.2 s at 60 frames a second is 72 frames; summing 1/60 may fall just short and need one more.
  EXPECT_GE(frames, 72);
  EXPECT_LE(frames, 73);
  const std::vector<CBillboard*> made = Billboards(kLayer);
  ASSERT_FALSE(made.empty());
  for (const CBillboard* part : made) {
    // With alpha 0 the parts are still made, fully transparent.
    EXPECT_EQ(part->desc.color >> 24, 0u);
    EXPECT_EQ(part->desc.position, moved);
  }
  // SetScale stores three times its argument, so the size is 6 and the ring grows to 14.4. The 4
  // given to the constructor no longer counts.
  EXPECT_FLOAT_EQ(Rings().at(0)->sizeTrack.a[0], 2.4f * 2.0f * 3.0f);
  aria->SetAlive(1000);
  EXPECT_EQ(aria->alpha, 255);
  aria->SetAlive(-5);
  EXPECT_EQ(aria->alpha, 0);
}

TEST(FxAriaRandomOrder, OneTickOfALongAndTwoShortStreaks) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "tick",
      [] {
        auto* aria = new CAria(kOrigin, 0xFF6446, 0xC83232, 0xC86432, 1.2, 10.0f);
        aria->SetAlive(200);
        // Places the aria just before a tick, so that the short update makes one tick's three
        // streaks; no ring is due this early.
        aria->elapsed = 0.031;
        aria->Update(0.002);
      },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 3u);
        const uint32_t colours[] = {0xFF6446, 0xC83232, 0xC86432};
        for (int i = 0; i < 3; ++i) {
          SCOPED_TRACE(i);
          const CBillboard& streak = *made.billboards[i];
          // The reference draws must follow the aria's own order: length, width, alpha, rotation,
          // pivot, life. One draw per statement fixes that order. The comparisons are exact, so
          // the float literals and the grouping matter too.
          const float r = ((i == 0 ? 3.0f : 1.6f) + reference.Uniform()) * 7.5f;
          const float factor = i == 0 ? 0.005f : 0.05f;
          const float halfWidth = (factor + factor * reference.Uniform()) * r;
          // The level is 160 to 254, scaled by the alpha of 200 in whole numbers: 160 becomes 125
          // and 254 becomes 199.
          const uint32_t level = (reference.U32() % 95u + 160u) * 200u / 255u;
          const float rotation = 6.2831855f * reference.UniformBelowOne();
          const float pivot = 1.8f + 0.6f * reference.Uniform();
          const double life = 0.5 + 0.1 * reference.Unit();
          EXPECT_EQ(streak.desc.height, r);
          EXPECT_EQ(streak.desc.width, halfWidth);
          EXPECT_EQ(streak.desc.color, level << 24 | colours[i]);
          EXPECT_EQ(streak.desc.rotation, rotation);
          EXPECT_EQ(streak.desc.pivotY, pivot);
          EXPECT_DOUBLE_EQ(streak.life, life);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxAria, ArmsHandBackTheAriaWithItsElementAndLifetime) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  struct arm_case_t {
    int32_t id;
    float param1, param2;
    int variant;
    uint32_t outer;
    double lifetime;
  };
  // Id 129 takes its element from param1, cut to a whole number (3.9 is 3), and 1e20, too large
  // for an int, ends up white. Id 332 adds the lifetime in param2. Id 662 takes the element from
  // the variant and the lifetime from param1, and ignores param2.
  const arm_case_t cases[] = {
      {129, 3.9f, 0.0f, 0, 0x64F064, 1.2},  {332, 1.0f, 2.0f, 0, 0xFF6446, 2.0},
      {129, 1e20f, 0.0f, 0, 0xFFFFFF, 1.2}, {662, 0.75f, 9.0f, 7, 0x5FBEFF, 0.75},
  };
  for (const arm_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kOrigin;
    request.scale = 2.0f;
    request.variant = c.variant;
    request.param1 = SEffectParam::FromFloat(c.param1);
    request.param2 = SEffectParam::FromFloat(c.param2);
    CEffect* held = DispatchEffect(&request, arms);
    auto* aria = dynamic_cast<CAria*>(held);
    ASSERT_NE(aria, nullptr);
    // The caller gets the aria back to steer it, yet it is still listed and updated there.
    EXPECT_NE(aria->listIndex, -1);
    EXPECT_EQ(aria->outer_colour, c.outer);
    EXPECT_NEAR(aria->lifetime, c.lifetime, 1e-6);
    EXPECT_EQ(aria->size, 1.5f);
  }
}

}  // namespace
