// Healing spirals and point cures: the spiral's ticks and shape, the fountain, the after
// sparkles and their sounds, the intensity set by the holder, the point cure's burst, the arms,
// and the order of the random draws of a spiral sparkle and of the cure's burst.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/heal/healing.h"
#include "effect/library/library_arms.h"
#include "effect/motion.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

constexpr int kLayer = 5;
// The y is zero, so heights measured above the feet equal world heights, which the check of the
// raised cures at the end relies on.
const D3DXVECTOR3 kFeet(1.0f, 0.0f, -1.0f);

size_t OverTheScene() { return effect_census::DrawnOverScene(kLayer); }

using FxHealing = EffectLibraryTest;

// Ticks come 150 times a second, so 0.1 s holds 15, and each spawns one sparkle on either arm.
TEST_F(FxHealing, SpiralStepOfATenthSpawnsFifteenTicksFromTheWideFoot) {
  auto* healing = new CHealing(kFeet, 3.0f, 6.0f, 1.0f, 0xC86464C8, 4, 0.0f);
  EXPECT_TRUE(UpdateAt(*healing, 0.1, 0.1));
  const std::vector<CBillboard*> sparkles = Billboards(kLayer);
  ASSERT_EQ(sparkles.size(), 30u);
  for (size_t i = 0; i < sparkles.size(); i += 2) {
    // Progress runs over 70 ticks, or 7/15 s. For the eighth pair, i = 14, it is 7/70 = 0.1, so
    // the sparkle stands 0.6 up at a radius of 3 × 0.9^0.25 = 2.922.
    const float q = static_cast<float>(i / 2) / 70.0f;
    const D3DXVECTOR3 arm = sparkles[i]->desc.position - kFeet;
    EXPECT_NEAR(arm.y, q * 6.0f, 1e-4f) << i;
    EXPECT_NEAR(std::hypot(arm.x, arm.z), 3.0f * std::pow(1.0f - q, 0.25f), 1e-4f) << i;
    EXPECT_NEAR(sparkles[i + 1]->desc.position.x - kFeet.x, -arm.x, 1e-5f);
    EXPECT_EQ(sparkles[i]->desc.color, 0x006464C8u);
    EXPECT_EQ(sparkles[i]->timeScale, 1.5);
  }
  // At progress 1 both arms meet at the top.
  effect_test::ResetEffectEngine();
  auto* late = new CHealing(kFeet, 3.0f, 6.0f, 1.0f, 0xC86464C8, 4, 0.0f);
  // 200 is 0xC8, the strength already held in the colour's top byte, so this leaves the spiral as
  // it was.
  late->SetAlive(200);
  // The 69th tick, at 69/150 s.
  EXPECT_TRUE(UpdateAt(*late, 0.4602, 0.001));
  ASSERT_EQ(Billboards(kLayer).size(), 2u);
  // A frame's first tick is placed at the time the frame begins, 0.4602 - 0.001 = 0.4592 s, and
  // not at the boundary of 0.46 s. Progress is then 0.984 and the height 5.904.
  EXPECT_NEAR(Billboards(kLayer)[0]->desc.position.y - kFeet.y, 6.0f * 0.4592f / (7.0f / 15.0f), 1e-3f);
  const D3DXVECTOR3 arm = Billboards(kLayer)[0]->desc.position - kFeet;
  EXPECT_NEAR(std::hypot(arm.x, arm.z), 3.0f * std::pow(1.0f - 0.4592f / (7.0f / 15.0f), 0.25f), 1e-3f);
}

TEST_F(FxHealing, SparklesGrowForRadiiAboveThree) {
  // Up to a radius of 3 the size is the factor itself, while a radius of 6 raises it by half.
  const std::tuple<float, float, float> cases[] = {{2.0f, 1.0f, 1.0f}, {3.0f, 0.9f, 0.9f}, {6.0f, 1.0f, 1.5f}};
  for (const auto& [radius, factor, size] : cases) {
    CHealing healing(kFeet, radius, 1.0f, factor, 0xC86464C8, 0, 0.0f);
    EXPECT_FLOAT_EQ(healing.sparkle_size, size);
  }
}

struct ending_case_t {
  // Zero ends the heal at the burst, while a positive count starts that many ticks of sparkles.
  int after_ticks;
  float cross;
  std::vector<std::string> sounds;
  size_t sparkle_parts;  // cross sparkles' crosses and halos
};

TEST_F(FxHealing, BurstEndsTheWeakHealOrStartsTheAfterSparklesWithTheirSound) {
  // The first row passes a cross size but gets no cross, because without after ticks the heal ends
  // first. In the last row the cross adds two parts to the 6 × 2 × 2 of the sparkles, and the
  // second sound differs from the middle row's.
  const ending_case_t cases[] = {
      {0, 3.6f, {"ef071"}, 0},
      {4, 0.0f, {"ef071", "ef108"}, 4u * 2u * 2u},
      {6, 3.6f, {"ef071", "ef112"}, 2u + 6u * 2u * 2u},
  };
  std::vector<std::string> sounds;
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  for (const ending_case_t& c : cases) {
    SCOPED_TRACE(c.after_ticks);
    effect_test::ResetEffectEngine();
    sounds.clear();
    auto* healing = new CHealing(kFeet, 2.0f, 4.0f, 1.0f, 0xC86464C8, c.after_ticks, c.cross);
    // The test reads the heal after its end and owns it through the unique_ptr, so the engine must
    // not delete it.
    healing->flags |= kEffectKeepOnFinish;
    const std::unique_ptr<CHealing> owned(healing);
    // Straight to the burst frame: the spiral's last tick and the fountain.
    const bool goesOn = UpdateAt(*healing, 0.47, 0.004);
    EXPECT_EQ(goesOn, c.after_ticks != 0);
    size_t fountain = 0;
    for (const CBillboard* sparkle : Billboards(kLayer)) {
      // The ballistic callback marks the fountain's sparkles and leaves out the spiral pair made
      // in the same update.
      if (sparkle->positionTrack.callback != MotionBallistic3) continue;
      ++fountain;
      EXPECT_EQ(sparkle->desc.position, kFeet + D3DXVECTOR3(0.0f, 4.0f, 0.0f));
      EXPECT_GE(sparkle->positionTrack.a[1], 5.0f);
      EXPECT_LE(sparkle->positionTrack.a[1], 8.0f);
    }
    EXPECT_EQ(fountain, 32u);
    int frames = 0;
    // The clock carries on from the burst frame. The loop is skipped for a heal that has already
    // ended, and the limit of 100 frames keeps a stuck one from hanging the test.
    for (double e = 0.47; goesOn && (healing->flags & kEffectListed) && frames < 100; ++frames) {
      e += 0.01;
      if (!UpdateAt(*healing, e, 0.01)) break;
    }
    EXPECT_EQ(healing->after_done, c.after_ticks);
    EXPECT_EQ(OverTheScene(), c.sparkle_parts);
    EXPECT_EQ(sounds, c.sounds);
  }
  set_effect_sound_observer({});
}

TEST_F(FxHealing, HolderIntensityScalesLaterSparklesAndZeroEndsIt) {
  auto* healing = new CHealing(kFeet, 2.0f, 4.0f, 1.0f, 0xC86464C8, 4, 0.0f);
  // Set before the first update, so it replaces the 0xC8 from the colour for the sparkles spawned
  // next. Their opacity is drawn between about half of the intensity and the whole: 128 × 100 /
  // 255 gives 50 and 254 × 100 / 255 gives 99.
  healing->SetAlive(100);
  EXPECT_TRUE(UpdateAt(*healing, 0.2, 0.1));
  for (const CBillboard* sparkle : Billboards(kLayer)) {
    EXPECT_LE(sparkle->alphaTrack.a[0], 100.0f / 255.0f);
    EXPECT_GE(sparkle->alphaTrack.a[0], 50.0f / 255.0f);
  }
  const size_t before = Billboards(kLayer).size();
  healing->SetAlive(0);
  EXPECT_FALSE(UpdateAt(*healing, 0.3, 0.1));
  // Zero stops the heal before its ticks are handled, so a frame of 0.1 s adds no sparkle.
  EXPECT_EQ(Billboards(kLayer).size(), before);
}

TEST_F(FxHealing, PointCureBurstsAtPointFourWithOrWithoutTheStar) {
  struct cure_case_t {
    bool star;
    // Both counts include 32 sparks. One more billboard comes without the star and three with it.
    size_t burst;
    const char* sound;
  };
  const cure_case_t cases[] = {{true, 35, "ef014"}, {false, 33, "ef228"}};
  std::vector<std::tuple<std::string, double>> sounds;
  set_effect_sound_observer([&](const char* name, int, double delay) { sounds.emplace_back(name, delay); });
  for (const cure_case_t& c : cases) {
    SCOPED_TRACE(c.star);
    effect_test::ResetEffectEngine();
    sounds.clear();
    auto* cure = new CPointCure(kFeet, 2.0f, 0xC8FF6446, c.star, 1.2f);
    size_t swirls = 0;
    int frame = 1;
    // The work is done in the condition, and frame is left at the number of the update that
    // returned false.
    for (; frame < 50 && UpdateAt(*cure, frame * 0.01, 0.01); ++frame) {
    }
    EXPECT_GE(frame, 40);  // 0.40 reached in its own frame, or the next one in binary
    EXPECT_LE(frame, 41);
    // The swirls are the CPrimitive objects on this layer. The pointer cast gives null for plain
    // billboards, so those are not counted.
    for (const CBillboard* made : Billboards(kLayer)) swirls += dynamic_cast<const CPrimitive*>(made) ? 1 : 0;
    EXPECT_GE(swirls, 9u);
    EXPECT_LE(swirls, 10u);
    EXPECT_EQ(Billboards(kLayer).size() - swirls, c.burst);
    size_t halfAlpha = 0;
    // The sparks carry the cure's rgb at half its alpha: 0xC8 is 200 and 0x64 is 100. The other
    // billboards of the burst must not have this colour.
    for (const CBillboard* made : Billboards(kLayer)) halfAlpha += made->desc.color == 0x64FF6446u ? 1 : 0;
    EXPECT_EQ(halfAlpha, 32u);
    // The burst sound is requested with a delay of 0.1 s, while the opening one has none.
    EXPECT_EQ(sounds, (std::vector<std::tuple<std::string, double>>{{"ef70z", 0.0}, {c.sound, 0.1}}));
  }
  set_effect_sound_observer({});
}

TEST(FxHealingRandomOrder, SpiralSparkleAndCureBurst) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t cases[] = {
      {"spiral sparkle",
       [] { UpdateAt(*new CHealing(kFeet, 2.0f, 4.0f, 1.0f, 0xC86464C8, 4, 0.0f), 0.007, 0.002); },
       [](random_order_t& reference, const made_t& made) {
         // The frame from 0.005 to 0.007 s crosses the first boundary, 1/150 s = 0.0067 s, so one
         // pair is made.
         ASSERT_EQ(made.billboards.size(), 2u);
         for (const CBillboard* sparkle : made.billboards) {
           const double life = reference.UniformIn(1.0f, 1.6f);
           const float half = reference.UniformIn(0.4f, 1.0f);
           const float rotation = 6.2831855f * reference.UniformBelowOne();
           const float fall = reference.UniformIn(1.0f, 2.0f);
           const float sign = (reference.U32() & 1u) != 0 ? -1.0f : 1.0f;
           // The spin is between half a turn and a full one, and the low bit drawn above sets its
           // direction.
           const float turn = 2.0f * 3.1415927f - reference.UniformIn(0.0f, 1.0f) * 3.1415927f;
           const uint32_t level = (reference.U32() % 127u + 128u) * 200u / 255u;
           EXPECT_EQ(sparkle->life, life);
           EXPECT_EQ(sparkle->desc.width, half);
           EXPECT_EQ(sparkle->desc.rotation, rotation);
           // The track holds the height at which the sparkle ends, so the fall is taken off the
           // starting height and not stored as an offset.
           EXPECT_EQ(sparkle->positionTrack.a[1], sparkle->desc.position.y - fall);
           EXPECT_EQ(sparkle->rotationTrack.a[0], rotation + sign * turn);
           EXPECT_EQ(sparkle->alphaTrack.a[0], static_cast<float>(level) / 255.0f);
         }
       }},
      {"cure burst",
       [] {
         auto* cure = new CPointCure(kFeet, 2.0f, 0xC8FF6446, false, 1.0f);
         UpdateAt(*cure, 0.401, 0.002);
       },
       [](random_order_t& reference, const made_t& made) {
         // The frame from 0.399 to 0.401 s passes the burst at 0.4 s. The 32 sparks must be made
         // first, because the replay stops before the last billboard and its draws are not
         // checked.
         ASSERT_EQ(made.billboards.size(), 33u);
         for (int i = 0; i < 32; ++i) {
           const CBillboard& spark = *made.billboards[i];
           const double life = reference.UniformIn(0.6f, 0.7f);
           const float half = reference.UniformIn(0.03f, 0.1f) * 2.0f;
           // Two angles and a distance place the spark's end point on a sphere round the cure. The
           // cosine of the pitch shortens the sideways part, and the distance lies between 0.7 × 2
           // = 1.4 and 1.5 × 2 = 3.
           const float pitch = 6.2831855f * reference.UniformBelowOne();
           const float yaw = 6.2831855f * reference.UniformBelowOne();
           const float reach = reference.UniformIn(0.7f, 1.5f) * 2.0f;
           EXPECT_EQ(spark.life, life);
           EXPECT_EQ(spark.desc.width, half);
           EXPECT_NEAR(spark.positionTrack.a[1], kFeet.y + std::sin(pitch) * reach, 1e-5f);
           EXPECT_NEAR(spark.positionTrack.a[0], kFeet.x + std::cos(pitch) * std::cos(yaw) * reach, 1e-5f);
         }
       }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

// One request serves the whole test and just its id changes, so the differences between rows come
// from the arms.
TEST_F(FxHealing, ArmsStartTheirSpiralsAndCuresAndHandBackTheRaisedCures) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  struct spiral_case_t {
    int32_t id;
    float height, sparkle_size;
    uint32_t rgb;
    int intensity, after;
    float cross;
  };
  // The param1 of 5 becomes the height for ids 21, 22, 91, 619 and 694. Ids 515, 520 and 525 get
  // the same value and still stand 4 high.
  const spiral_case_t spirals[] = {
      {21, 5.0f, 1.0f, 0x6464C8, 0xC8, 4, 0.0f},  {22, 5.0f, 1.0f, 0x6464C8, 0xC8, 6, 7.2f},
      {91, 5.0f, 0.9f, 0xC86496, 0xC8, 0, 0.0f},  {515, 4.0f, 0.9f, 0x969632, 0xC8, 0, 0.0f},
      {520, 4.0f, 1.0f, 0x6464C8, 0xC8, 6, 7.2f}, {525, 4.0f, 1.0f, 0xC83296, 0xC8, 4, 0.0f},
      {619, 5.0f, 1.0f, 0xA050F0, 0xC8, 6, 7.2f}, {694, 5.0f, 0.9f, 0x50C810, 0xC8, 0, 0.0f},
  };
  SEffectRequest request;
  request.position = kFeet;
  request.scale = 2.0f;
  request.param1 = SEffectParam::FromFloat(5.0f);
  for (const spiral_case_t& c : spirals) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    request.id = c.id;
    // The spiral arms hand nothing back, so the spiral is read from the engine's list.
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    ASSERT_EQ(ListedEffects<CHealing>().size(), 1u);
    const CHealing& healing = *ListedEffects<CHealing>()[0];
    EXPECT_EQ(healing.radius, 2.0f);
    EXPECT_EQ(healing.height, c.height);
    EXPECT_FLOAT_EQ(healing.sparkle_size, c.sparkle_size);
    EXPECT_EQ(healing.rgb, c.rgb);
    EXPECT_EQ(healing.intensity, c.intensity);
    EXPECT_EQ(healing.after_ticks, c.after);
    EXPECT_FLOAT_EQ(healing.cross_size, c.cross);
  }
  struct cure_case_t {
    int32_t id;
    bool held, star;
    uint32_t color;
    float cross;
  };
  // Ids 213 and 214 hand their cure back and raise it 2 above the feet, while the others leave it
  // at the feet and return null. The cross scale does not follow from the star: 214 has the star
  // at 1.0, and 690 and 693 have it at 1.2.
  const cure_case_t cures[] = {{213, true, false, 0xC8C86496, 1.0f}, {214, true, true, 0xC8C85032, 1.0f},
                               {689, false, false, 0xC864FA14, 1.0f}, {690, false, true, 0xC864FA14, 1.2f},
                               {691, false, false, 0xC8FFD700, 1.0f}, {693, false, true, 0xFFFF6446, 1.2f}};
  for (const cure_case_t& c : cures) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    request.id = c.id;
    CEffect* held = DispatchEffect(&request, arms);
    // A cure that is handed back is still in the engine's list, so this count is one for both
    // kinds.
    ASSERT_EQ(ListedEffects<CPointCure>().size(), 1u);
    const CPointCure& cure = *ListedEffects<CPointCure>()[0];
    EXPECT_EQ(held != nullptr, c.held);
    EXPECT_EQ(cure.position.y, c.held ? 2.0f : 0.0f);
    EXPECT_EQ(cure.with_star, c.star);
    EXPECT_EQ(cure.color, c.color);
    EXPECT_FLOAT_EQ(cure.cross_scale, c.cross);
  }
}

}  // namespace
