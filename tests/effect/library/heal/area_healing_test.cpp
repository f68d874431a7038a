// Area healing: the rising crosses in their random order, the size factor by radius, the ring
// sparkle and the six pairs however the frames fall, the brightness level; the healing columns
// and rain of the arms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/heal/area_healing.h"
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

const D3DXVECTOR3 kCentre(1.0f, 0.0f, -2.0f);
constexpr float kTurn = 6.2831855f;
// At 150 ticks a second this is the 70th tick.
constexpr double kRiseEnd = 7.0 / 15.0;

class FxAreaHealing : public EffectLibraryTest {
 protected:
  void TearDown() override {
    // The observers set in the tests capture vectors local to the test body, which are gone by the
    // time TearDown runs. The observer is removed first so that nothing in the base teardown can
    // reach them.
    set_effect_sound_observer({});
    EffectLibraryTest::TearDown();
  }
};

// A first frame of 1/60 s holds 2.5 ticks of 1/150 s. Two are complete and each makes two crosses,
// hence four. The scale factor of 2 in the life and size lines comes from the radius of 9.
TEST_F(FxAreaHealing, RisingCrossesDrawInTheirOrder) {
  const float radius = 9.0f;
  const float height = 4.0f;
  const fx_test::random_order_case_t row = {
      "first update",
      [=] { UpdateAt(*new CAreaHealing(kCentre, radius, height, 1.0f, 1.2f), 1.0 / 60.0, 1.0 / 60.0); },
      [=](random_order_t& reference, const made_t& made) {
        // Each random draw stands in its own statement, which fixes the order; moving one shifts
        // the values of those after it.
        ASSERT_EQ(made.billboards.size(), 4u) << "two crosses per 1/150 s tick";
        for (const CBillboard* cross : made.billboards) {
          const double life = (reference.Uniform() * 0.3 + 0.5) * 2.0;
          const float half = (reference.Uniform() * 0.6f + 0.4f) * 2.0f;
          const float rotation = kTurn * reference.Uniform();
          const float a = kTurn * reference.UniformBelowOne();
          // The square root spreads the crosses evenly over the disc; a plain uniform radius would
          // crowd them at the centre.
          const float r = std::sqrt(reference.Uniform()) * radius;
          const float y = kCentre.y + reference.Uniform() * height / 2.0f;
          const float rise = height / 2.0f + reference.Uniform() * height / 2.0f;
          const float sign = (reference.U32() & 1u) != 0 ? -1.0f : 1.0f;
          // The turn lies between half and a full circle, and the low bit drawn just before
          // decides its direction.
          const float turn = kTurn - reference.Uniform() * 3.1415927f;
          // The draw gives 128 to 254. Scaled by 200 / 255 in whole numbers, the peak alpha runs
          // from 100 to 199.
          const uint32_t level = (reference.U32() % 127u + 128u) * 200u / 255u;
          EXPECT_EQ(cross->life, life);
          EXPECT_EQ(cross->desc.width, half) << "a radius of 9 doubles the size factor";
          EXPECT_EQ(cross->desc.rotation, rotation);
          EXPECT_NEAR(cross->desc.position.x, kCentre.x + std::cos(a) * r, 1e-5f);
          EXPECT_EQ(cross->desc.position.y, y);
          EXPECT_EQ(cross->positionTrack.a[1], y + rise);
          EXPECT_EQ(cross->rotationTrack.a[0], rotation + sign * turn);
          EXPECT_EQ(cross->alphaTrack.a[0], static_cast<float>(level) / 255.0f);
          EXPECT_EQ(cross->desc.color, 0x006464C8u) << "transparent until the flicker";
          EXPECT_EQ(cross->timeScale, 1.5);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

// Up to radius 3 the given factor is kept. Beyond it the factor grows: radius 9 doubles 1 to 2,
// and radius 6 turns 2 into 3. Both rows fit a rise of one sixth for each unit past 3.
TEST_F(FxAreaHealing, SizeFactorGrowsOnlyBeyondRadiusThree) {
  const struct {
    float radius;
    float factor;
    float expected;
  } cases[] = {{1.0f, 1.0f, 1.0f}, {3.0f, 0.5f, 0.5f}, {9.0f, 1.0f, 2.0f}, {6.0f, 2.0f, 3.0f}};
  for (const auto& c : cases) {
    CAreaHealing healing(kCentre, c.radius, 2.0f, c.factor, 1.0f);
    // The healing is a local variable, so it is taken off the effect list before it goes out of
    // scope; the list would otherwise keep a pointer to a dead object.
    healing.Unregister();
    EXPECT_EQ(healing.size_factor, c.expected) << c.radius;
  }
}

// Frames until the healing ends: the ring sparkle once, all six pairs, whatever the pattern.
TEST_F(FxAreaHealing, RingOnceAndSixPairsOverAnyFramePattern) {
  const struct {
    const char* name;
    std::vector<double> frames;
  } cases[] = {{"1/60 s frames", std::vector<double>(120, 1.0 / 60.0)},
               {"one jump past the rise", {0.1, 0.5, 0.5}},
               {"0.5 s frames", std::vector<double>(4, 0.5)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    effect_test::ResetEffectEngine();
    std::vector<std::string> sounds;
    set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
    auto* healing = new CAreaHealing(kCentre, 2.0f, 3.0f, 1.0f, 1.5f);
    double elapsed = 0.0;
    bool ended = false;
    double risenAt = -1.0;
    for (double dt : c.frames) {
      elapsed += dt;
      // Notes the end of the first frame that reaches the rise end, since crosses are still made
      // up to there. With 0.5 s frames that is 0.5, so 75 ticks and 150 crosses; with the jump it
      // is 0.6, about 90 ticks and 180 crosses.
      if (risenAt < 0.0 && elapsed >= kRiseEnd) risenAt = elapsed;
      if (!UpdateAt(*healing, elapsed, dt)) {
        ended = true;
        break;
      }
    }
    ASSERT_TRUE(ended);
    // Read after Update has returned false, so ending must not destroy the object by itself. The
    // jump pattern has to make up several pairs in one frame and still stop at six.
    EXPECT_EQ(healing->sparkle_count, 6);
    // One sound each, in this order, however many boundaries a frame crosses.
    EXPECT_EQ(sounds, (std::vector<std::string>{"ef071", "ef112"}));
    // The crosses run on through the frame that ends the rise; each sparkle is a cross and a halo.
    size_t crosses = 0;
    // The crosses are told apart by their base colour with zero alpha; what remains on the layer
    // is sparkle.
    for (const CBillboard* made : Billboards(5)) crosses += made->desc.color == 0x006464C8u ? 1 : 0;
    // (within a tick: a frame's start, elapsed - dt, may round below a boundary it ended on)
    EXPECT_NEAR(static_cast<double>(crosses), 2.0 * std::trunc(risenAt * 150.0), 2.0);
    // One ring sparkle and six pairs make 13 sparkles, and at two billboards each that gives 26.
    EXPECT_EQ(Billboards(5).size() - crosses, 2u * (1 + 6 * 2));
  }
}

// A ring size of 0 replaces ef112 with ef108. The level is set before the update because a cross
// takes its alpha when it is made: level 0 gives a peak alpha of 0.
TEST_F(FxAreaHealing, NoRingPlaysTheOtherChimeAndLevelDimsLaterCrosses) {
  std::vector<std::string> sounds;
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  auto* healing = new CAreaHealing(kCentre, 2.0f, 3.0f, 1.0f, 0.0f);
  healing->SetAlive(0);
  UpdateAt(*healing, 0.5, 0.5);
  EXPECT_EQ(sounds, (std::vector<std::string>{"ef071", "ef108"}));
  for (const CBillboard* cross : Billboards(5)) {
    if (cross->desc.color == 0x006464C8u) { EXPECT_EQ(cross->alphaTrack.a[0], 0.0f); }
  }
  // A negative level is held at 0.
  healing->SetAlive(-5);
  EXPECT_EQ(healing->level, 0);
}

// For id 23 the request's scale becomes the radius, the first parameter the height, and the ring
// is 1.2 times the scale, so 2.4.
TEST_F(FxAreaHealing, ArmsStartTheirHealing) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterAreaHealingArms(arms));
  SEffectRequest request;
  request.position = kCentre;
  request.scale = 2.0f;
  request.param1 = SEffectParam::FromFloat(5.0f);
  request.id = 23;
  DispatchEffect(&request, arms);
  const std::vector<CAreaHealing*> areas = ListedEffects<CAreaHealing>();
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]->radius, 2.0f);
  EXPECT_EQ(areas[0]->height, 5.0f);
  EXPECT_EQ(areas[0]->ring_size, 2.4f);
  const struct {
    int32_t id;
    uint32_t rgb;
    double elapsed;
  } columns[] = {{20, 0x6464C8, 0.0}, {24, 0xA050F0, 0.0}, {617, 0xA050F0, 0.0}, {390, 0xA050F0, -0.3}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    request.id = c.id;
    DispatchEffect(&request, arms);
    const std::vector<CHealing*> made = ListedEffects<CHealing>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->rgb, c.rgb);
    EXPECT_EQ(made[0]->height, 5.0f);
    EXPECT_EQ(made[0]->after_ticks, 0);
    EXPECT_EQ(made[0]->elapsed, c.elapsed);
  }
  // The engine is reset on each pass, so this counts only what the last id, 390, has made.
  EXPECT_EQ(Billboards(5).size(), 80u) << "the rain's forty drops and forty crosses";
  // A new table is needed because arms already holds this registration.
  CEffectArmTable fresh;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterAreaHealingArms, fresh));
}

}  // namespace
