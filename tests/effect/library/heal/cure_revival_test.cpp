// Cures and revivals: the cure's two forms in their random order, its layers and end; the
// revival's columns, its burst once and at most ten wind waves over any frame pattern; the cure
// shower's delayed wide cure and the arms' arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/heal/cure_revival.h"
#include "effect/library/heal/healing.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;
using fx_test::made_t;
using fx_test::random_order_t;

// The three coordinates are nonzero and differ, so an effect that ignores its position or mixes up
// two axes misses the expected places.
const D3DXVECTOR3 kFeet(1.0f, 0.5f, -2.0f);
constexpr float kTurn = 6.2831855f;

// The observer installed by RunRevival refers to that call's local result and stays set after the
// call returns. TearDown removes it before the base teardown runs, so that no later sound is
// written to a result that is gone.
class FxCureRevival : public EffectLibraryTest {
 protected:
  void TearDown() override {
    set_effect_sound_observer({});
    EffectLibraryTest::TearDown();
  }
};

// The check lambdas draw from the reference generator in the order in which the effect is expected
// to draw. A draw added, dropped or moved in the effect shifts the values after it, so look first
// at the earliest expectation that fails.
TEST_F(FxCureRevival, CureSparklesDrawInTheirOrderInBothForms) {
  const float size = 2.0f;  // a quarter of 8
  const float reach = 4.0f * size;
  const fx_test::random_order_case_t cases[] = {
      {"ball form",
       [] { UpdateAt(*new CCureBadStatus(kFeet, 0xA032C832, 1.0f, 8.0f), 0.03, 0.01); },
       [&](random_order_t& reference, const made_t& made) {
         // The update covers 0.02 to 0.03 s. The tick spacing is 2/85 s = 0.0235 s, so one
         // boundary is crossed and one pair appears.
         ASSERT_EQ(made.billboards.size(), 2u) << "one burst of a cross and a glow";
         // Life and base size are drawn once per burst and shared by the pair, while the angles,
         // distance and rise below are drawn anew for each sparkle.
         const double life = (reference.Unit() * 0.2 + 0.4) / 1.7;
         const float base = (reference.Uniform() * 0.2f + 0.5f) * size;
         for (int k = 0; k < 2; ++k) {
           const CBillboard& sparkle = *made.billboards[k];
           const float e = kTurn * reference.UniformBelowOne();
           const float b = kTurn * reference.UniformBelowOne();
           // The square root pushes the sparkles outward: a draw of 0.25 gives 0.5 × 8 = 4, half
           // the reach. The centre of the ball lies 0.7 × 8 = 5.6 above the feet.
           const float q = std::sqrt(reference.UniformBelowOne()) * reach;
           const float rise = (reference.Uniform() * 2.0f + 4.0f) * size;
           const float y = kFeet.y + std::sin(e) * q + 0.7f * reach;
           EXPECT_EQ(sparkle.life, life);
           EXPECT_EQ(sparkle.desc.width, (k == 0 ? 2.0f : 0.5f) * base);
           EXPECT_NEAR(sparkle.desc.position.y, y, 1e-5f);
           EXPECT_NEAR(sparkle.desc.position.x, kFeet.x + std::cos(e) * std::cos(b) * q, 1e-5f);
           EXPECT_NEAR(sparkle.positionTrack.a[1], y + rise, 1e-5f);
           EXPECT_EQ(sparkle.layer, 5);
           EXPECT_FALSE(sparkle.depthTest);
           // A cast to a reference throws on the wrong type, so this checks that the sparkle is a
           // CBBAfter as well as its interval.
           EXPECT_DOUBLE_EQ(dynamic_cast<const CBBAfter&>(sparkle).afterImageInterval, 1.0 / 17.0);
         }
       }},
      {"disc form",
       [] { UpdateAt(*new CCureBadStatus(kFeet, 0xA0000000, 1.5f, 8.0f), 0.03, 0.01); },
       [&](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 6u) << "three bursts per tick";
         for (int burst = 0; burst < 3; ++burst) {
           // This is the burst's life draw. It is not compared here but must still be taken, or
           // the draws below would be off by one.
           reference.Unit();
           const float base = (reference.Uniform() * 0.2f + 0.5f) * size;
           for (int k = 0; k < 2; ++k) {
             const CBillboard& sparkle = *made.billboards[2 * burst + k];
             const float a = kTurn * reference.UniformBelowOne();
             // The disc's radius is the spread of 1.5 passed to the constructor, whereas the
             // ball's is the reach of 8. The reach still sets the height below.
             const float q = std::sqrt(reference.UniformBelowOne()) * 1.5f;
             // Drawn in a statement of its own because C++ does not fix which operand of a product
             // is evaluated first. Folded into the next line, the two draws could swap.
             const float h = reference.Uniform();
             const float y = kFeet.y + std::sqrt(reference.UniformBelowOne()) * reach * h + 0.7f * reach;
             // The sparkle's last draw is not compared, but taking it keeps the next sparkle's
             // draws aligned.
             reference.Uniform();
             EXPECT_EQ(sparkle.desc.width, (k == 0 ? 2.0f : 0.5f) * base);
             EXPECT_NEAR(sparkle.desc.position.x, kFeet.x + q * std::cos(a), 1e-5f);
             EXPECT_NEAR(sparkle.desc.position.y, y, 1e-5f);
             EXPECT_EQ(sparkle.layer, 2) << "untinted sparkles go under the scene's glows";
           }
         }
       }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

TEST_F(FxCureRevival, CureEndsAtSevenSeventeenthsAndALongFrameBurstsPerTick) {
  auto* cure = new CCureBadStatus(kFeet, 0xA032C832, 1.0f, 4.0f);
  EXPECT_TRUE(UpdateAt(*cure, 0.0, 0.0));
  EXPECT_TRUE(Billboards(5).empty()) << "no tick crossed";
  // 0.2 s divided by 2/85 s is 8.5, so eight boundaries are crossed, with a pair at each.
  EXPECT_TRUE(UpdateAt(*cure, 0.2, 0.2));
  EXPECT_EQ(Billboards(5).size(), 2u * 8u) << "eight ticks of 2/85 s in 0.2 s";
  // The end is inclusive: 7/17 s is about 0.4118 s, so 0.41 still runs and the exact quotient ends
  // the cure.
  EXPECT_TRUE(UpdateAt(*cure, 0.41, 0.01));
  EXPECT_FALSE(UpdateAt(*cure, 7.0 / 17.0, 0.0));
}

// Sounds of a revival driven by a frame pattern until it ends, and the wind rings it laid.
struct revival_run_t {
  int bursts = 0;
  int frames = 0;
  bool ended = false;
};

// Feeds the frames until the revival reports its end. The revival is still read after its last
// update, so UpdateAt must leave a finished effect in memory.
revival_run_t RunRevival(const std::vector<double>& frames, int sparkleWaves) {
  revival_run_t run;
  set_effect_sound_observer([&](const char* name, int, double) {
    if (std::string(name) == "ef108") ++run.bursts;
  });
  auto* revival = new CRevival(kFeet, sparkleWaves, 1.0f, true, 2.0f);
  double elapsed = 0.0;
  for (double dt : frames) {
    elapsed += dt;
    ++run.frames;
    if (!UpdateAt(*revival, elapsed, dt)) {
      run.ended = true;
      EXPECT_EQ(revival->wind_waves, 10);
      break;
    }
    // With the check for ten above, this pins the tenth wave to the very update that ends the
    // revival: a running one has laid fewer.
    EXPECT_LT(revival->wind_waves, 10);
  }
  return run;
}

TEST_F(FxCureRevival, RevivalBurstsOnceAndEndsWithTheTenthWindWave) {
  // 200 frames make 3.33 s, and the long jump pattern below comes to 1.5 + 1.67 = 3.17 s. Both
  // must be long enough for the tenth wave.
  const std::vector<double> sixtieths(200, 1.0 / 60.0);
  std::vector<double> longJump = {0.5, 0.5, 0.5};
  longJump.insert(longJump.end(), 100, 1.0 / 60.0);
  const struct {
    const char* name;
    std::vector<double> frames;
  } cases[] = {{"1/60 s frames", sixtieths}, {"0.5 s frames first", longJump}, {"one long frame", {5.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    effect_test::ResetEffectEngine();
    const revival_run_t run = RunRevival(c.frames, 3);
    // Three sparkle waves still give one burst sound, however many wave times a single frame jumps
    // over.
    EXPECT_EQ(run.bursts, 1);
    EXPECT_TRUE(run.ended);
  }
  effect_test::ResetEffectEngine();
  EXPECT_EQ(RunRevival(sixtieths, 0).bursts, 0) << "no sparkle waves, no burst sounds";
}

TEST_F(FxCureRevival, RevivalColumnsRiseFromTheFeetAndScrollApart) {
  // No update follows, so the two columns come from the constructor itself.
  new CRevival(kFeet, 0, 0.0f, false, 2.0f);
  const std::vector<CPrimitive*> columns = effect_census::Billboards<CPrimitive>(5);
  ASSERT_EQ(columns.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const CPrimitive& column = *columns[i];
    EXPECT_EQ(column.desc.color, 0x505A5AE6u);
    EXPECT_EQ(column.desc.pivotY, 1.0f);
    EXPECT_EQ(column.desc.uv[1], 0.01f);
    EXPECT_EQ(column.sizeTrack.a[1], -12.0f);
    // Opposite signs make the two columns' textures scroll in opposite directions.
    EXPECT_EQ(column.uvTrack.a[0], i == 0 ? 0.5f : -0.5f);
    EXPECT_TRUE(column.alignToAxis && column.faceCameraAroundAxis);
  }
}

TEST_F(FxCureRevival, ArmsPassWavesFlashAndTint) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterCureRevivalArms(arms));
  const struct {
    int32_t id;
    float param1;
    int waves;
    float flash;
    bool bright;
  } revivals[] = {{25, 5.9f, 5, 3.0f, true},  {317, 2.5f, 2, 0.0f, false}, {416, 0.0f, 3, 0.0f, true},
                  {417, 0.0f, 4, 2.0f, true}, {418, 0.0f, 8, 3.0f, true},  {25, NAN, 0, 3.0f, true}};
  // For ids 25 and 317 param1 is the wave count, cut to a whole number: 5.9 gives 5, and NaN gives
  // 0. Ids 416 to 418 get a param1 of 0 and still make 3, 4 and 8 waves, so their counts are their
  // own.
  for (const auto& c : revivals) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kFeet;
    request.scale = 3.0f;
    request.param1 = SEffectParam::FromFloat(c.param1);
    // These arms hand nothing back, so the revival has to be found in the engine's list.
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CRevival*> made = ListedEffects<CRevival>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->sparkle_waves, c.waves);
    EXPECT_EQ(made[0]->flash_size, c.flash);
    EXPECT_EQ(made[0]->bright, c.bright);
  }
  const struct {
    int32_t id;
    uint32_t color;
  } cures[] = {{366, 0xA032C832}, {371, 0x78FFFFFF}, {634, 0xA05050FF}, {635, 0xA0C83232}, {27, 0x78FFFFFF}};
  for (const auto& c : cures) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = c.id;
    request.position = kFeet;
    request.scale = 8.0f;
    DispatchEffect(&request, arms);
    const std::vector<CCureBadStatus*> made = ListedEffects<CCureBadStatus>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->color, c.color);
    EXPECT_EQ(made[0]->size, 2.0f);
    EXPECT_EQ(made[0]->spread, 1.0f);
  }
  // The first table already holds these arms, so the registration check needs an empty one.
  CEffectArmTable fresh;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterCureRevivalArms, fresh));
}

TEST_F(FxCureRevival, ShowerDropsSixtyAndCuresWideLate) {
  PlayCureShower(kFeet, 8.0f);
  const std::vector<CPrimitive*> drops = effect_census::Billboards<CPrimitive>(5);
  ASSERT_EQ(drops.size(), 60u);
  // A negative elapsed time is a delay. The last of 60 drops, at index 59, waits 0.59 s, as a
  // stagger of 0.01 s gives, and the cure below waits 0.6 s, one step more.
  EXPECT_DOUBLE_EQ(drops[59]->elapsed, -0.59);
  const std::vector<CCureBadStatus*> cures = ListedEffects<CCureBadStatus>();
  ASSERT_EQ(cures.size(), 1u);
  EXPECT_EQ(cures[0]->spread, 8.0f);
  EXPECT_EQ(cures[0]->size, 2.0f / 4.0f) << "max(1, 8 / 4) quartered";
  EXPECT_DOUBLE_EQ(cures[0]->elapsed, -0.6);
}

}  // namespace
