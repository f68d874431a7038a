// Elemental explosions: the colour sets, the dome, ring, columns and flash of the first update,
// the wisps until 0.75 s over any frame pattern, the sparks' random order and the blasts' sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/bursts/elemental_explosion.h"
#include "effect/library/bursts/explosion.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;
using fx_test::made_t;
using fx_test::random_order_t;

// The centre lies off the origin in x and z, so a spark placed around the origin instead of the
// given point fails the position checks below.
const D3DXVECTOR3 kCentre(1.0f, 0.0f, -2.0f);

class FxElementalExplosion : public effect_census::EffectLibraryTest {
 protected:
  // Clears the sound observer even when a test returns early on a failed ASSERT. The observer set
  // below captures a vector local to the test body, so a sound played after that body ends would
  // write to a dead object.
  void TearDown() override {
    set_effect_sound_observer({});
    EffectLibraryTest::TearDown();
  }
};
using FxElementalExplosionDevice = effect_census::EffectLibraryDeviceTest;

TEST_F(FxElementalExplosion, ElementsWithoutASetTakeTheGreenOne) {
  const explosion_colors_t green = ExplosionColors(3);
  EXPECT_EQ(green.base, 0xC864FA14u);
  // Elements 1, 4, 5 and 7 have sets of their own. The rest, including out-of-range values on both
  // sides (8 and -1), must fall back to the set of element 3 and not read past the sets.
  for (int element : {2, 6, 0, 8, -1}) {
    EXPECT_EQ(ExplosionColors(element).column, green.column) << element;
    EXPECT_EQ(ExplosionColors(element).smoke, green.smoke) << element;
  }
  EXPECT_EQ(ExplosionColors(1).column, 0xFAC85032u);
  EXPECT_EQ(ExplosionColors(4).base, 0xC8FFD700u);
  EXPECT_EQ(ExplosionColors(5).dome6, 0x7D28143Cu);
  EXPECT_EQ(ExplosionColors(7).smoke, 0x6428143Cu);
}

TEST_F(FxElementalExplosionDevice, FirstUpdateRaisesDomeRingAndColumnsWithoutWisps) {
  const struct {
    float flash;
    size_t models;
    size_t flashRings;
  } cases[] = {{0.0f, 9, 0}, {1.0f, 10, 1}};
  // Both cases share one effect list, so the engine is reset for each. Without that the second
  // case would count the models and rings of the first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flash);
    effect_test::ResetEffectEngine();
    auto* explosion = new CExplosion(kCentre, false, c.flash, 7, 2.0f);
    // An update at time 0 with a zero step is enough to raise the pieces. It must return true, as
    // the explosion still has its wisps to make.
    EXPECT_TRUE(UpdateAt(*explosion, 0.0, 0.0));
    EXPECT_TRUE(explosion->started);
    const std::vector<CEffectModel*> models = ListedEffects<CEffectModel>();
    ASSERT_EQ(models.size(), c.models);
    const int layers[6] = {2, 2, 5, 5, 5, 5};
    // Each shade is checked twice: colourA carries it whole and colourB keeps the RGB with the
    // alpha cleared. 0x646464C8, for example, pairs with 0x006464C8. The layers and shades follow
    // the order in which the models are listed, so a reordered spawn fails here.
    const uint32_t shades[6] = {0x7D000000, 0x64000000, 0x646464C8, 0xC887CDEB, 0xFA5FBEFF, 0x7D3232C8};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(models[i]->layer, layers[i]) << i;
      EXPECT_EQ(models[i]->start.colourA, shades[i]) << i;
      EXPECT_EQ(models[i]->start.colourB, shades[i] & 0xFFFFFFu) << i;
      EXPECT_EQ(models[i]->scaleTrack.p[0], 2.0f);
    }
    for (int j = 0; j < 3; ++j) {
      // The columns follow the six models above, hence index 6 + j. Their colours run the other
      // way round: colourA is the transparent one and colourB has the alpha 0x78. At scale 2 the
      // heights step down as 2.0, 1.6 and 1.2.
      const CEffectModel& column = *models[6 + j];
      EXPECT_EQ(column.start.colourB, 0x785FBEFFu);
      EXPECT_EQ(column.start.colourA, 0x005FBEFFu);
      EXPECT_EQ(column.start.scale.y, 2.0f * (5 - j) / 5.0f);
    }
    // Only a positive flash adds a tenth model, listed last, so the indices of the nine before it
    // hold in both cases.
    if (c.flash > 0.0f) {
      EXPECT_EQ(models[9]->start.colourA, 0xFF87CDEBu);
      EXPECT_EQ(models[9]->start.colourB >> 24, 60u);
    }
    const std::vector<CPrimitive*> rings = Billboards<CPrimitive>(5);
    ASSERT_EQ(rings.size(), 1u) << "the ground ring, no wisp yet";
    EXPECT_EQ(rings[0]->desc.color, 0xC887CDEBu);
    size_t flashRings = 0;
    // The flash's ring is not a CPrimitive, as the count of those stays at one in both cases, so
    // it is sought among all billboards of the layer. Its colour differs from the ground ring's in
    // the alpha alone, 0xFF against 0xC8, so the whole value has to be compared.
    for (const CBillboard* made : Billboards(5)) flashRings += made->desc.color == 0xFF87CDEBu ? 1 : 0;
    EXPECT_EQ(flashRings, c.flashRings);
  }
}

TEST_F(FxElementalExplosion, WispsEveryTenthUntilItEndsAtThreeQuarters) {
  const struct {
    // The short frames stop close to 0.75 s, while the 0.5 s frames step over the end and stop at
    // 1.0 s. Together they show whether the number of wisps depends on the frame rate.
    const char* name;
    double dt;
  } cases[] = {{"1/60 s frames", 1.0 / 60.0}, {"0.5 s frames", 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    effect_test::ResetEffectEngine();
    auto* explosion = new CExplosion(kCentre, false, 0.0f, 1, 1.0f);
    UpdateAt(*explosion, 0.0, 0.0);
    // The first update has already put quads on these layers. They are counted here and subtracted
    // later, so that only wisps remain.
    const size_t before = Billboards(5).size() + Billboards(2).size();
    double elapsed = 0.0;
    bool running = true;
    while (running) {
      elapsed += c.dt;
      running = UpdateAt(*explosion, elapsed, c.dt);
      // The update that reaches 0.75 s is the first to return false, and its wisps still count
      // below.
      EXPECT_EQ(running, elapsed < 0.75);
    }
    const size_t wisps = Billboards(5).size() + Billboards(2).size() - before;
    // One pair of wisps is due for each full 0.1 s of the time reached, not of the 0.75 s limit.
    // Short frames stop near 0.75 s with 7 pairs, 14 quads; the long ones stop at 1.0 s with 10
    // pairs, 20 quads.
    const size_t expected = static_cast<size_t>(std::trunc(elapsed / 0.1));
    EXPECT_EQ(wisps, 2 * expected);
  }
}

TEST_F(FxElementalExplosion, SparksTakeAnUnusedDrawAndTheirDelayLast) {
  // The row pairs a spawn with a check that repeats its random draws from a reference. The draws
  // below must stay in the order the spawn makes them: one added, dropped or swapped shifts the
  // values of all that follow.
  const fx_test::random_order_case_t row = {
      "sparks", [] { SpawnExplosionSparks(kCentre, 2.0f); },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 20u);
        for (int i = 0; i < 20; ++i) {
          const CBillboard& spark = *made.billboards[i];
          // The first ten sparks are 0.28 to 0.42 wide, the last ten half that.
          const float z = (reference.Uniform() * 0.699999928f + 1.4f) * 0.2f * (i < 10 ? 1.0f : 0.5f);
          // The spawn takes this draw without any checked value depending on it. It has to be
          // consumed here too, or the radius and everything after it would be read one draw early.
          reference.Uniform();
          // The radius is negative, from -2.4 to -3.6 at scale 2, so a spark starts on the side of
          // the centre opposite to its angles.
          const float r = -(1.2f + reference.Uniform() * 0.599999905f) * 2.0f;
          const float elevation = 6.2831855f * reference.UniformBelowOne();
          const float azimuth = 6.2831855f * reference.UniformBelowOne();
          const double delay = reference.Unit() * 0.07;
          EXPECT_EQ(spark.desc.width, z);
          EXPECT_NEAR(spark.positionTrack.a[1], kCentre.y + std::sin(elevation) * r, 1e-5f);
          EXPECT_NEAR(spark.positionTrack.a[0], kCentre.x + std::cos(elevation) * std::cos(azimuth) * r, 1e-5f);
          // A negative elapsed time holds the spark back: it counts up to zero over the delay,
          // which is at most 0.07 s.
          EXPECT_EQ(spark.elapsed, -delay);
          EXPECT_FALSE(spark.depthTest);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxElementalExplosion, ArmsPlayTheirSoundsAndStartTheirPieces) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterElementalExplosionArms(arms));
  const struct {
    int32_t id;
    std::vector<std::string> sounds;
    size_t explosions;
    size_t explodes;
  } cases[] = {{285, {"sb002", "sb005", "ef064"}, 0, 0},
               {286, {"sb002", "sb005", "ef064", "ef060"}, 0, 0},
               {288, {"sb002", "sb005", "ef061"}, 0, 1},
               {289, {"sb002", "sb005", "ef061", "ef060"}, 0, 1},
               {264, {}, 1, 0},
               {383, {}, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    std::vector<std::string> sounds;
    set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
    SEffectRequest request;
    request.id = c.id;
    request.position = kCentre;
    request.scale = 2.0f;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    EXPECT_EQ(sounds, c.sounds);
    // CExplosion and CExplode are different effects and are counted apart: 264 and 383 start the
    // first, 288 and 289 the second, and 285 and 286 neither.
    const std::vector<CExplosion*> explosions = ListedEffects<CExplosion>();
    ASSERT_EQ(explosions.size(), c.explosions);
    EXPECT_EQ(ListedEffects<CExplode>().size(), c.explodes);
    if (c.id == 285) {
      size_t puffs = 0;
      for (const CBillboard* made : Billboards(5)) {
        // Colour and life together single out the puffs from the other quads of layer 5.
        if (made->desc.color != 0xA0C85032u || made->life != 0.5) continue;
        ++puffs;
        EXPECT_DOUBLE_EQ(made->elapsed, 0.3 - 0.4) << "held back 0.1 s";
        EXPECT_FLOAT_EQ(made->desc.position.y, kCentre.y - 0.15f * 2.0f);
      }
      EXPECT_EQ(puffs, 20u);
    }
    if (!explosions.empty()) {
      // For 264 and 383 the sound is only switched on in the explosion; the dispatch itself plays
      // none, which is why their expected list is empty.
      EXPECT_TRUE(explosions[0]->sound_on);
      EXPECT_EQ(explosions[0]->element, 1);
      EXPECT_EQ(explosions[0]->flash, 1.0f);
    }
  }
  // The table above already holds these arms, so the check of a single registration needs an empty
  // one.
  CEffectArmTable fresh;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterElementalExplosionArms, fresh));
}

}  // namespace
