// Enchant sparks and sparkle flashes: the shared colour cycle, a spark's flight, the glow's
// ticks, the star flash's parts, the ring flash's colours by kind, the arms, and the order of a
// spark's random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/auras/enchant.h"
#include "effect/library/library_arms.h"
#include "effect/library/auras/upper.h"
#include "effect/motion.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

constexpr int kLayer = 5;
const D3DXVECTOR3 kPoint(2.0f, 1.0f, -1.0f);

class FxEnchant : public effect_census::EffectLibraryTest {
 protected:
  void SetUp() override {
    EffectLibraryTest::SetUp();
    // The colour cycle is global and would carry over from an earlier test, so it restarts here
    // for the expected colours to hold.
    enchant_colour_index = 0;
  }
};

// Horizontal distance from the vertical line through kPoint; height is ignored, so it gives a
// spark's ring radius at whatever height it has reached.
float FromAxis(const D3DXVECTOR3& at) { return std::hypot(at.x - kPoint.x, at.z - kPoint.z); }

// A colour whose low 24 bits are zero takes the next of seven colours and keeps its own alpha. The
// coloured third request passes through untouched and does not use up a step, so the fourth spark
// continues with the third colour.
TEST_F(FxEnchant, SparksWithoutRgbWalkTheSevenColoursAndOthersLeaveTheCycleAlone) {
  const uint32_t asked[] = {0x64000000, 0x64000000, 0xC8123456, 0x64000000, 0x64000000, 0x64000000,
                            0x64000000, 0x64000000, 0x30000000};
  const uint32_t given[] = {0x64C83232, 0x64C86432, 0xC8123456, 0x64969632, 0x6432C832, 0x645FBEFF,
                            0x643232C8, 0x64643296, 0x30C83232};
  for (uint32_t color : asked) SpawnEnchantSpark(kPoint, color, 1.0f, 1.0f);
  const std::vector<CBillboard*> sparks = Billboards(kLayer);
  ASSERT_EQ(sparks.size(), std::size(given));
  for (size_t i = 0; i < sparks.size(); ++i) EXPECT_EQ(sparks[i]->desc.color, given[i]) << i;
  // Eight requests came without a colour, and 8 mod 7 leaves the index at 1. The last of them
  // shows the wrap: it has the first colour again, under its own alpha 0x30.
  EXPECT_EQ(enchant_colour_index, 1);
}

// Uses plain TEST, so the colour index is not reset here. That does not matter, because the spark
// is given a colour and leaves the cycle alone.
TEST(FxEnchantRandomOrder, SparkFliesUpAndOutToOnePointFourFiveOfItsRing) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "spark", [] { SpawnEnchantSpark(kPoint, 0x64C86432, 2.0f, 3.0f); },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 1u);
        const auto* spark = dynamic_cast<const CPrimitive*>(made.billboards[0]);
        ASSERT_NE(spark, nullptr);
        // The draws are taken in the order size, ring radius, angle, start height, top height. The
        // last argument scales the quad, and the 2.0 before it scales the ring and both heights.
        const float h = (0.4f + 0.4f * reference.Uniform()) * 3.0f;
        const float r = (0.5f + 0.3f * reference.Uniform()) * 2.0f;
        const float a = 6.2831855f * reference.UniformBelowOne();
        const float rise = 0.5f * reference.Uniform() * 2.0f;
        const float top = (1.0f + 0.5f * reference.Uniform()) * 2.0f;
        EXPECT_EQ(spark->desc.width, 0.8f * h);
        EXPECT_EQ(spark->desc.height, 2.0f * h);
        // Positions that went through sine and cosine are compared with a tolerance; sizes and the
        // start height repeat the same arithmetic and are compared exactly.
        EXPECT_NEAR(FromAxis(spark->desc.position), r, 1e-5f);
        EXPECT_EQ(spark->desc.position.y, kPoint.y + rise);
        EXPECT_NEAR(spark->desc.position.x, kPoint.x + r * std::cos(a), 1e-5f);
        const D3DXVECTOR3 end(spark->positionTrack.a[0], spark->positionTrack.a[1], spark->positionTrack.a[2]);
        EXPECT_NEAR(FromAxis(end), 1.45f * r, 1e-4f);
        // This equals rise + 1.8 * (top - rise), so the flight runs on past the drawn top. With
        // rise 0.5 and top 2.5 the end is 4.5 - 0.4 = 4.1 above the point. The radius fits the
        // same factor: r + 1.8 * 0.25r = 1.45r.
        EXPECT_NEAR(end.y - kPoint.y, 1.8f * top - 0.8f * rise, 1e-4f);
        EXPECT_EQ(spark->positionTrack.callback, MotionLerp3);
        EXPECT_EQ(spark->desc.color, 0x64C86432u);
        EXPECT_DOUBLE_EQ(spark->life, 0.4);
        EXPECT_TRUE(spark->alignToAxis);
        EXPECT_TRUE(spark->faceCameraAroundAxis);
        // The quad's axis must be the unit vector of the flight, so that the spark is stretched
        // along the way it travels.
        D3DXVECTOR3 flight = end - spark->desc.position;
        const float length = D3DXVec3Length(&flight);
        EXPECT_NEAR(spark->axis.x, flight.x / length, 1e-5f);
        EXPECT_NEAR(spark->axis.y, flight.y / length, 1e-5f);
        EXPECT_EQ(spark->alphaTrack.callback, MotionEnvelope1);
        EXPECT_EQ(spark->alphaTrack.a[0], 0.3f);
        EXPECT_EQ(spark->alphaTrack.b[0], 0.7f);
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxEnchant, GlowThrowsASparkPerTwentiethFollowsItsHolderAndNeverEnds) {
  // Built on the stack and not listed, so the engine neither updates nor deletes it. The test sets
  // elapsed and calls Update itself.
  CEffectEnchant glow(kPoint, 0xC8C83232, 1.5f);
  EXPECT_EQ(glow.listIndex, -1);
  EXPECT_EQ(glow.layer, kLayer);
  struct step_t {
    double elapsed, dt;
    size_t sparks;
  };
  // An update throws one spark for each multiple of 0.05 s between elapsed - dt and elapsed. The
  // third step covers 0.02 to 0.14 and passes 0.05 and 0.10; the fourth covers 0.34 to 0.46 and
  // passes 0.35, 0.40 and 0.45.
  const step_t steps[] = {{0.03, 0.03, 0}, {0.04, 0.01, 0}, {0.14, 0.12, 2}, {0.46, 0.12, 3}};
  size_t total = 0;
  for (const step_t& step : steps) {
    SCOPED_TRACE(step.elapsed);
    glow.elapsed = step.elapsed;
    EXPECT_TRUE(glow.Update(step.dt));
    total += step.sparks;
    EXPECT_EQ(Billboards(kLayer).size(), total);
  }
  const D3DXVECTOR3 moved(-5.0f, 0.0f, 5.0f);
  glow.SetPosition(moved);
  // Far beyond the lifetimes used elsewhere, the glow still returns true, and the window from
  // 100.02 to 100.07 holds one boundary.
  glow.elapsed = 100.07;
  EXPECT_TRUE(glow.Update(0.05));
  ASSERT_EQ(Billboards(kLayer).size(), total + 1);
  const CBillboard* last = Billboards(kLayer).back();
  // A spark starts at most 0.8 * size from its centre, here 1.2. The old position is about 9 units
  // away, so a spark thrown there would fail.
  EXPECT_LE(std::hypot(last->desc.position.x - moved.x, last->desc.position.z - moved.z), 0.8f * 1.5f + 1e-4f);
}

TEST_F(FxEnchant, SparkleFlashIsAStarOfFivePartsWithTheGlowAndRingAlphas) {
  std::vector<std::pair<std::string, int>> sounds;
  set_effect_sound_observer([&](const char* name, int volume, double) { sounds.emplace_back(name, volume); });
  SpawnSparkleFlash(kPoint, 0xC8FF4646, 2.0f);
  // The observer holds a reference to the local vector, so it is taken off before that vector goes
  // out of scope.
  set_effect_sound_observer({});
  EXPECT_EQ(sounds, (std::vector<std::pair<std::string, int>>{{"ef906", 100}}));
  const std::vector<CBillboard*> parts = Billboards(kLayer);
  ASSERT_EQ(parts.size(), 5u);
  struct part_t {
    float base, target_w, target_h, rotation;
    uint32_t color;
    double life, elapsed;
    float fade_in;
  };
  // In drawing order: a square glow, two narrow rays turned an eighth of a circle either way, a
  // small faint core and a white ring. The ring starts 0.05 s late and lives 0.9 s, so it is gone
  // at 0.95 s, before the other parts.
  const part_t expected[] = {
      {0.0f, 2.4f, 2.4f, 0.7853982f, 0xC8FF4646, 1.0, 0.0, 0.1f},
      {0.0f, 0.6f, 2.0f, 0.7853982f, 0xC8FF4646, 1.0, 0.0, 0.1f},
      {0.0f, 0.6f, 2.0f, -0.7853982f, 0xC8FF4646, 1.0, 0.0, 0.1f},
      {0.4f, 0.6f, 0.6f, 0.0f, 0x42FF4646, 1.0, 0.0, 0.1f},
      {1.6f, 1.8f, 1.8f, 0.0f, 0x64FFFFFF, 0.9, -0.05, 0.3f},
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    const CBillboard& part = *parts[i];
    EXPECT_FLOAT_EQ(part.desc.width, expected[i].base);
    EXPECT_FLOAT_EQ(part.sizeTrack.a[0], expected[i].target_w);
    EXPECT_FLOAT_EQ(part.sizeTrack.a[1], expected[i].target_h);
    EXPECT_EQ(part.sizeTrack.parameter, EaseRiseHoldFall);
    EXPECT_EQ(part.desc.rotation, expected[i].rotation);
    EXPECT_EQ(part.desc.color, expected[i].color);
    EXPECT_DOUBLE_EQ(part.life, expected[i].life);
    EXPECT_DOUBLE_EQ(part.elapsed, expected[i].elapsed);
    EXPECT_EQ(part.alphaTrack.a[0], expected[i].fade_in);
    EXPECT_EQ(part.alphaTrack.b[0], 0.6f);
    EXPECT_FALSE(part.depthTest);
  }
  // Full size from 15 % to 60 %, back to the base at the end.
  EXPECT_FLOAT_EQ(EaseRiseHoldFall(0.075), 0.5f);
  EXPECT_EQ(EaseRiseHoldFall(0.3), 1.0f);
  // 0.8 is midway between the end of the hold at 0.6 and the end of life, so half the growth is
  // left.
  EXPECT_FLOAT_EQ(EaseRiseHoldFall(0.8), 0.5f);
  EXPECT_FLOAT_EQ(EaseRiseHoldFall(1.0), 0.0f);
}

TEST_F(FxEnchant, RingFlashColoursByKindWithWhiteForTheRest) {
  const std::pair<int, uint32_t> kinds[] = {{0, 0xC8FFFFFF}, {1, 0x64C85050}, {3, 0x5064FA14},
                                            {5, 0x78643296}, {7, 0xC8FFFFFF}, {-1, 0xC8FFFFFF}};
  std::vector<std::pair<std::string, int>> sounds;
  set_effect_sound_observer([&](const char* name, int volume, double) { sounds.emplace_back(name, volume); });
  for (const auto& [kind, colour] : kinds) {
    SCOPED_TRACE(kind);
    // Rings, lines and recorded sounds from the previous kind are dropped first, since the counts
    // and the sound list below are for one flash.
    effect_test::ResetEffectEngine();
    sounds.clear();
    SpawnRingConcentrate(kPoint, kind);
    const std::vector<CBillboard*> rings = Billboards(kLayer);
    ASSERT_EQ(rings.size(), 6u);
    for (size_t i = 0; i < rings.size(); ++i) {
      EXPECT_EQ(rings[i]->desc.color, colour);
      // Integer division pairs the rings: 0 and 1 start at once, 2 and 3 after 0.06 s, 4 and 5
      // after 0.12 s.
      EXPECT_NEAR(rings[i]->elapsed, -0.06 * static_cast<double>(i / 2), 1e-12);
      EXPECT_DOUBLE_EQ(rings[i]->life, 0.4);
    }
    const std::vector<CConcentrate*> lines = ListedEffects<CConcentrate>();
    ASSERT_EQ(lines.size(), 3u);
    // Two of the line bursts are white for all the kinds tried; the third takes the kind's colour.
    EXPECT_EQ(lines[0]->color, 0x78FFFFFFu);
    EXPECT_EQ(lines[1]->color, 0x78FFFFFFu);
    EXPECT_EQ(lines[2]->color, colour);
    EXPECT_EQ(lines[2]->lineLength, 63.0f);
    EXPECT_DOUBLE_EQ(lines[2]->duration, 0.15);
    EXPECT_EQ(lines[2]->position, kPoint);
    EXPECT_EQ(sounds, (std::vector<std::pair<std::string, int>>{{"ef906", 88}, {"ef802", 100}}));
  }
  set_effect_sound_observer({});
}

TEST_F(FxEnchant, ArmsFlashSparkAndHandBackTheGlow) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.position = kPoint;
  request.scale = 2.0f;
  request.param2 = SEffectParam::FromFloat(1.5f);

  request.id = 372;
  // This id hands its glow back instead of listing it, so the caller owns it and the unique_ptr
  // deletes it.
  std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
  auto* glow = dynamic_cast<CEffectEnchant*>(held.get());
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->listIndex, -1);
  // The colour has alpha but no red, green or blue, so the glow's sparks walk the seven-colour
  // cycle.
  EXPECT_EQ(glow->color, 0x64000000u);
  EXPECT_EQ(glow->size, 3.0f);
  ASSERT_EQ(ListedEffects<CUpper>().size(), 1u);
  EXPECT_EQ(ListedEffects<CUpper>()[0]->color, 0xc8000000u);
  EXPECT_EQ(ListedEffects<CUpper>()[0]->rise, 1.5f);
  // The reset clears listed effects, and the held glow is not one of them. It lives until
  // held.reset, which runs the second dispatch before deleting the old glow.
  effect_test::ResetEffectEngine();
  // A first parameter of 1 leaves out the pillar that came with the glow above, while the glow
  // itself is still returned.
  request.param1 = SEffectParam::FromFloat(1.0f);
  held.reset(DispatchEffect(&request, arms));
  EXPECT_NE(dynamic_cast<CEffectEnchant*>(held.get()), nullptr);
  EXPECT_TRUE(ListedEffects<CUpper>().empty());

  effect_test::ResetEffectEngine();
  request.id = 687;
  request.param1 = SEffectParam::FromFloat(1.0f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<CBillboard*> made = Billboards(kLayer);
  ASSERT_EQ(made.size(), 8u);
  EXPECT_EQ(made[0]->desc.color, 0x64C86432u);
  EXPECT_EQ(made[1]->desc.color, 0x64969632u);
  // The first two billboards wear neighbouring colours of the cycle; the other six stand on a
  // circle of radius 2 around the point.
  for (size_t i = 2; i < made.size(); ++i) EXPECT_NEAR(FromAxis(made[i]->desc.position), 2.0f, 1e-5f);

  const std::pair<int32_t, uint32_t> flashes[] = {{177, 0xC8FFFFFF}, {560, 0xC8FF4646}, {561, 0xC8DCDC28},
                                                  {562, 0xC8648CFF}, {563, 0xC8A028FF}, {564, 0xC8C8C8C8}};
  for (const auto& [id, colour] : flashes) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    request.id = id;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    ASSERT_EQ(Billboards(kLayer).size(), 5u);
    EXPECT_EQ(Billboards(kLayer)[0]->desc.color, colour);
  }
  for (int32_t id : {407, 408}) {
    effect_test::ResetEffectEngine();
    request.id = id;
    request.variant = 2;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    ASSERT_EQ(ListedEffects<CConcentrate>().size(), 3u);
    // The third line burst is read because the first two stay white and would not show which
    // colour was picked.
    EXPECT_EQ(ListedEffects<CConcentrate>()[2]->color, 0x646464C8u);
  }
}

}  // namespace
