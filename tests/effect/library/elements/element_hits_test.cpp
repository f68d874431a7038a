// The element colour tables and the element hits, slashes, blood and target cross: the element
// read from a request, the flash angle, the shapes the particles carry and the draws of id 154.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/elements/blood_splash.h"
#include "effect/library/elements/cross_slash.h"
#include "effect/library/elements/cross_target.h"
#include "effect/library/elements/element_arms.h"
#include "effect/library/elements/element_colors.h"
#include "effect/library/elements/element_hits.h"
#include "tests/effect/library/burst_test_support.h"

namespace {

using namespace efEffect;

// The height is 1, not 0, so the flash test can tell whether a streak's rise is added to the point
// or replaces it.
const D3DXVECTOR3 kAt(0.0f, 1.0f, 0.0f);

// Elements 0, 7 and -1 must give the same colours, so the fallback is one shared column and not a
// clamp to 1 or 6. Element 6 has the same glow and shine as that column; only the shine end, core
// and ring colours tell the two apart.
TEST(FxElementColors, ElementsOutsideOneToSixTakeTheLastColumn) {
  const struct {
    int element;
    uint32_t glow, shine, shineEnd, core, ringFlash, softRing;
  } rows[] = {
      {1, 0xC8C85032, 0xC85032, 0xC83232, 0xB4C83232, 0xFFC83232, 0x78C83232},
      {5, 0xC8643296, 0xC86496, 0x28143C, 0xA0643296, 0xDC643296, 0x6E643296},
      {6, 0xC8C86432, 0xC86432, 0xC86432, 0x6EC86432, 0xDCC86432, 0x64C86432},
      {0, 0xC8C86432, 0xC86432, 0xC85032, 0x8C6464C8, 0xC8C86432, 0x506464C8},
      {7, 0xC8C86432, 0xC86432, 0xC85032, 0x8C6464C8, 0xC8C86432, 0x506464C8},
      {-1, 0xC8C86432, 0xC86432, 0xC85032, 0x8C6464C8, 0xC8C86432, 0x506464C8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    EXPECT_EQ(GetElementGlowColor(row.element), row.glow);
    EXPECT_EQ(GetElementShineColor(row.element), row.shine);
    EXPECT_EQ(GetElementShineEndColor(row.element), row.shineEnd);
    // Only the first output is asked for here. The others are passed as null, which the getters
    // must skip, as the next test checks.
    uint32_t core = 0;
    GetElementFlashColors(row.element, &core, nullptr, nullptr, nullptr);
    EXPECT_EQ(core, row.core);
    uint32_t ring = 0, soft = 0, hitA = 0, hitB = 0;
    GetElementHitColors(row.element, nullptr, &ring, &hitA, nullptr);
    GetElementHitColorsSoftRing(row.element, nullptr, &soft, &hitB, nullptr);
    EXPECT_EQ(ring, row.ringFlash);
    EXPECT_EQ(soft, row.softRing);
    EXPECT_EQ(hitA, hitB) << "the two hit tables differ only in the ring flash";
  }
}

// The starting values 1, 2 and 3 match no expected colour, so an output skipped by mistake shows
// up. The nulls sit between and before the real pointers, so a null must not stop the outputs
// after it from being written.
TEST(FxElementColors, NullPointersAreLeftAloneAndTheOthersWritten) {
  uint32_t glowSparks = 1, sparkRing = 2;
  GetElementHitColors(2, &glowSparks, nullptr, nullptr, &sparkRing);
  EXPECT_EQ(glowSparks, 0xB43232C8u);
  EXPECT_EQ(sparkRing, 0xF03232C8u);
  uint32_t halo = 3;
  GetElementFlashColors(4, nullptr, &halo, nullptr, nullptr);
  EXPECT_EQ(halo, 0xC8969632u);
}

class FxElementHits : public fx_test::BurstTest {
 protected:
  // The meaning of param1 depends on the effect: the glow hit reads its element from it, while the
  // flash reads degrees there and takes its element from param2.
  static SEffectRequest Request(int32_t id, float param1, float param2 = 0.0f, float facing = 0.0f) {
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(param1);
    request.param2 = SEffectParam::FromFloat(param2);
    request.direction.x = facing;
    return request;
  }
};

// An element of 2.9 has to select 2; rounding would select 3. The sixteen sparks are made first
// and the three billboards of the shine flash follow, so index 16 is the first of the flash.
TEST_F(FxElementHits, GlowHitTruncatesItsElementTowardZero) {
  SpawnElementGlowHit(Request(290, 2.9f));
  const std::vector<CBillboard*> made = Made();
  ASSERT_EQ(made.size(), 16u + 3u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(made[i]->color, 0xC86464C8u);
    // The width bounds hold for the request's scale of 2.
    EXPECT_GE(made[i]->width, 0.25f);
    EXPECT_LE(made[i]->width, 0.5f);
  }
  EXPECT_EQ(made[16]->color, 0xC86464C8u) << "the shine flash in element 2's shine colour";
  // Index 2 of the colour track is blue, held as a fraction: 0xC8 is 200, hence 200 / 255.
  EXPECT_FLOAT_EQ(made[16]->colorTrack.a[2], 200.0f / 255.0f) << "towards element 2's end colour 0x3232C8";
}

// A negative angle first gains 360, and a negative facing then mirrors it as 360 minus the angle.
// So -90 becomes 270, and with facing -1 it becomes 90; 30 with facing -0.5 becomes 330. A facing
// of 0 does not mirror.
TEST_F(FxElementHits, FlashAngleWrapsNegativeDegreesAndMirrorsForAnOpposedFacing) {
  const struct {
    float degrees;
    float facing;
    float expected;
  } cases[] = {{-90.0f, -1.0f, 90.0f}, {-90.0f, 1.0f, 270.0f}, {30.0f, 0.0f, 30.0f}, {30.0f, -0.5f, 330.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    // Without the reset, the quads of the earlier cases would be counted along with this case's
    // four.
    effect_test::ResetEffectEngine();
    SpawnElementFlash(Request(291, c.degrees, 1.0f, c.facing), 0.25);
    const std::vector<CBillboard*> made = Made();
    ASSERT_EQ(made.size(), 4u);
    const float a = c.expected * 3.1415927f / 180.0f;
    for (const CBillboard* quad : made) {
      EXPECT_NEAR(quad->rotation, a, 1e-5f);
      // A start delay is stored as negative elapsed time, so a delay of 0.25 s reads -0.25 on all
      // four quads.
      EXPECT_EQ(quad->elapsed, -0.25);
    }
    // The streak travels 8 units along (sin a, cos a), so the angle is measured from straight up.
    // At 90 degrees it heads for x 8 at the starting height of 1, at 270 degrees for x -8.
    const CBillboard& streak = *made[3];
    EXPECT_NEAR(streak.positionTrack.a[0], 8.0f * std::sin(a), 1e-4f);
    EXPECT_NEAR(streak.positionTrack.a[1], 1.0f + 8.0f * std::cos(a), 1e-4f);
    EXPECT_EQ(made[0]->color, 0xB4C83232u);
    EXPECT_EQ(streak.color, 0xFFC83232u);
  }
}

// Element 9 lies outside the table, yet the core does not take the table's fallback alpha of 0x8C:
// the flash uses 0x78 with the same 6464C8 colour.
TEST_F(FxElementHits, FlashOfAnUnknownElementUsesItsOwnFainterCore) {
  SpawnElementFlash(Request(291, 0.0f, 9.0f), 0.0);
  const std::vector<CBillboard*> made = Made();
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0]->color, 0x786464C8u);
  EXPECT_EQ(made[1]->color, 0xC86464C8u);
}

// Three crosses start 0.1 s apart, each at six times the final size (12 for a size of 2). Thirty
// percent falls at 0.36 s, which puts the whole life at 1.2 s, so the check at 1.19 s is just
// before the end.
TEST_F(FxElementHits, CrossTargetHoldsItsFinalSizeFromThirtyPercentOfItsLife) {
  SpawnCrossTarget(kAt, 2.0f);
  const std::vector<CBillboard*> made = Made();
  ASSERT_EQ(made.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CBillboard& cross = *made[i];
    EXPECT_DOUBLE_EQ(cross.elapsed, -0.1 * static_cast<double>(i));
    EXPECT_FLOAT_EQ(cross.width, 12.0f);
    // At 0.18 s, half way to the hold, the cross must still be larger than its final size.
    RunTo(cross, 0.18);
    EXPECT_GT(cross.width, 2.0f);
    for (const double at : {0.36, 0.8, 1.19}) {
      RunTo(cross, at);
      EXPECT_FLOAT_EQ(cross.width, 2.0f) << at;
      EXPECT_EQ(cross.color >> 24, 0x78u) << "no fade-out";
    }
  }
  // The curve is the fourth root of t / 0.3: a sixteenth of the way in gives 0.5, and 0.3 gives
  // exactly 1, where the size stops changing.
  EXPECT_EQ(EaseRoot4Early(0.0), 0.0f);
  EXPECT_FLOAT_EQ(EaseRoot4Early(0.3 / 16.0), 0.5f);
  EXPECT_EQ(EaseRoot4Early(0.3), 1.0f);
}

// The splash makes twelve drops and the burst twelve more plus one large one, so the index ranges
// below depend on the two calls staying in this order.
TEST_F(FxElementHits, BloodDropsPlayTheirRowAndEndOnItsLastCell) {
  SpawnBloodSplash(kAt, 1.0f);
  SpawnBloodBurst(kAt, 1.0f);
  const std::vector<CBillboard*> made = Made();
  ASSERT_EQ(made.size(), 12u + 13u);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    // The cast to a reference throws if a billboard is not a sprite, so a wrong kind fails the
    // test here.
    auto& drop = dynamic_cast<CBBSprite&>(*made[i]);
    int32_t expected;
    if (i < 12) {
      // First frame 4 is row 1 of the four-column sheet and 12 is row 3. In the splash every
      // fourth drop uses row 1; in the burst every second one does.
      expected = i % 4 == 0 ? 4 : 12;
    } else if (i < 24) {
      expected = (i - 12) % 2 == 0 ? 4 : 12;
    } else {
      expected = 0;
    }
    EXPECT_EQ(drop.sheet.firstFrame, expected);
    EXPECT_EQ(drop.layer, 2);
    float cell[4];
    drop.sheet.GetFrameRect(0.6, cell);
    EXPECT_FLOAT_EQ(cell[0], 0.75f) << "the last of the row's four cells";
    // The division is between integers and yields the row: 12 / 4 is 3, so the cell's top edge is
    // at 0.75.
    EXPECT_FLOAT_EQ(cell[1], 0.25f * static_cast<float>(expected / 4));
    if (i < 24) {
      EXPECT_FLOAT_EQ(drop.pivotY, 0.9f);
      // The remainder restarts the stagger for the burst: drop 13 waits 0.005 s, just as drop 1
      // does.
      EXPECT_DOUBLE_EQ(drop.elapsed, -0.005 * static_cast<double>(i % 12));
      EXPECT_FLOAT_EQ(drop.sizeTrack.a[0], 2.0f * drop.width);
    }
  }
  EXPECT_FLOAT_EQ(made[24]->width, 0.9f);
  EXPECT_FLOAT_EQ(made[24]->sizeTrack.a[0], 1.8f);
  EXPECT_EQ(made[24]->elapsed, 0.0);
}

// The streaks come as two sets of six, the second turned by half a circle. Within a set, three
// pairs lie side by side, and the second streak of each pair starts 0.02 s after the first.
TEST_F(FxElementHits, CrossSlashMakesSixStreakPairsThenItsSparksAndFlashesLater) {
  SpawnCrossSlash(kAt, 1.0f, 0.5f);
  const std::vector<CBillboard*> made = Made();
  // 6 x 2 streaks; 8 glow sparks; a one-ring circle flash (6 + 2); four shine flashes (4 x 3).
  ASSERT_EQ(made.size(), 12u + 8u + 8u + 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(made[i]->rotation, i < 6 ? 0.5f : 0.5f + 3.1415927f);
    EXPECT_DOUBLE_EQ(made[i]->elapsed, i % 2 == 0 ? -0.0 : -0.02);
  }
  EXPECT_NEAR(made[2]->position.x, kAt.x, 1e-6f) << "the middle pair at the point";
  // Pairs 0 and 2 of the first set mirror each other about the point, so their x positions add up
  // to twice its x.
  EXPECT_NEAR(made[0]->position.x + made[4]->position.x, 2.0f * kAt.x, 1e-5f) << "the outer pairs either side";
  // Everything after the streaks waits at least 0.2 s.
  for (size_t i = 12; i < made.size(); ++i) {
    EXPECT_LE(made[i]->elapsed, -0.2) << i;
  }
}

// Id 154: the count clamped to 0..64; the first flash always, the later ones scattered by w
// (drawn first) upwards and v sideways.
TEST(FxElementVolley, CountIsClampedAndEachLaterFlashDrawsItsRiseBeforeItsSideStep) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterElementArms(arms));
  // 3.7 is cut to 3. Zero, negative and NaN counts still give the one flash that is always made,
  // and 1e9 stops at 64.
  const struct {
    float count;
    size_t flashes;
  } counts[] = {{3.7f, 3}, {0.0f, 1}, {-5.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}, {1e9f, 64}};
  for (const auto& c : counts) {
    fx_test::RunRandomOrderCase(
        {"id 154",
         [&] {
           SEffectRequest request;
           request.id = 154;
           request.position = kAt;
           request.scale = 2.0f;
           request.param1 = SEffectParam::FromFloat(c.count);
           request.param2 = SEffectParam::FromFloat(1.0f);
           EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
         },
         [&](fx_test::random_order_t& reference, const fx_test::made_t& made) {
           // Each flash makes four billboards. A failed assertion leaves only this lambda, but
           // that is enough to keep the indexing below within bounds.
           ASSERT_EQ(made.billboards.size(), 4 * c.flashes);
           for (size_t k = 0; k < c.flashes; ++k) {
             D3DXVECTOR3 at = kAt;
             // The first flash sits exactly on the point and draws nothing, so the reference must
             // not draw for it either.
             if (k > 0) {
               // The two draws have different ranges, so swapping them would change both the
               // positions and every later draw. At scale 2 a flash moves up to 2 units up or down
               // and up to 1 unit sideways.
               const float w = reference.UniformIn(-1.0f, 1.0f);
               const float v = reference.UniformIn(-0.5f, 0.5f);
               at += D3DXVECTOR3(v * 2.0f, w * 2.0f, 0.0f);
             }
             const CBillboard& line = *made.billboards[4 * k];
             EXPECT_FLOAT_EQ(line.position.x, at.x);
             EXPECT_FLOAT_EQ(line.position.y, at.y);
             // Flash k starts 0.05 s after the one before it, so the last of 64 starts at 3.15 s.
             EXPECT_DOUBLE_EQ(line.elapsed, -0.05 * static_cast<double>(k));
             // The request passes 1 in param2, which would give a core of 0xB4C83232 if it were
             // read as the element.
             EXPECT_EQ(line.color, 0x7864F064u) << "element 3 whatever param2 says";
             EXPECT_NEAR(line.rotation, 3.1415927f / 2.0f, 1e-6f) << "90 degrees";
           }
         }});
  }
}

}  // namespace
