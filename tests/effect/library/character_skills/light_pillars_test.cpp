// Light-pillar skills: the flash envelope's corners, the pillar's texture at size 0, the cones'
// count and end, the pre-glow of a delayed pillar, the bolt ticks of one long frame, the bolt
// tick's draw order and the ids' sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/flash_envelope.h"
#include "effect/library/library_arms.h"
#include "effect/library/character_skills/light_pillars.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/model/effect_model.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/skill_effect_fixture.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

using fx_test::OfLifetime;
using fx_test::ParticlesOfLife;

// The pillar: the one quad turned to the camera about the vertical.
CPrimitive* Pillar() {
  // Returns the first match, or null if there is none, so callers check it before use.
  for (CPrimitive* quad : Billboards<CPrimitive>(5)) {
    if (quad->faceCameraAroundAxis) return quad;
  }
  return nullptr;
}

class FxLightPillar : public fx_test::SkillEffectTest {
 protected:
  // The billboard view is global and outlives the engine reset, so it is put back to its default
  // here to keep one test's camera from reaching the next.
  void TearDown() override {
    GetBillboardView() = SBillboardView{};
    SkillEffectTest::TearDown();
  }

  void Dispatch(int32_t id, float scale, float param1 = 0.0f) { SkillEffectTest::Dispatch(id, kAt, scale, param1); }
};

TEST(FxFlashEnvelope, RisesHoldsAndFallsAtItsCorners) {
  // The value rises over the first 0.05, holds until 0.7 and falls to zero at 1. Halfway up, 0.025
  // / 0.05 is 0.5; halfway down, (1 - 0.85) / 0.3 is 0.5 as well.
  const struct {
    double t;
    float value;
  } rows[] = {{0.0, 0.0f}, {0.025, 0.5f}, {0.05, 1.0f}, {0.7, 1.0f}, {0.85, 0.5f}, {1.0, 0.0f}};
  for (const auto& row : rows) EXPECT_EQ(EaseFlashEnvelope(row.t), row.value) << row.t;
}

TEST_F(FxLightPillar, PillarStandsOnThePointAndRepeatsItsTextureBySize) {
  // The repeat count is 20 divided by the size: 2 gives 10 and -4 gives -5. Size 0 must give 0
  // rather than the infinity of a plain division.
  const struct {
    float size;
    float repeats;
  } rows[] = {{2.0f, 10.0f}, {0.0f, 0.0f}, {-4.0f, -5.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    effect_test::ResetEffectEngine();
    auto* skill = std::make_unique<CYayoiSkill7>(kAt, row.size, true, 0.0).release();
    const CPrimitive* pillar = Pillar();
    ASSERT_NE(pillar, nullptr);
    EXPECT_EQ(pillar->desc.uv[3], row.repeats);
    EXPECT_EQ(pillar->desc.pivotY, 1.0f);
    // The height stays at 40 for all three sizes.
    EXPECT_EQ(pillar->desc.height, 40.0f);
    EXPECT_EQ(pillar->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(pillar->alignToAxis);
    EXPECT_FALSE(pillar->depthTest);
    EXPECT_EQ(pillar->uvTrack.a[1], -5.0f);
    // It ends with the ninth cone at 0.9 s whatever its size.
    bool alive = UpdateAt(*skill, 0.0, 0.0);
    // Stops as soon as the skill ends, so an early end fails both the check inside the loop and
    // the cone count after it.
    for (int i = 1; i <= 9 && alive; ++i) {
      alive = UpdateAt(*skill, 0.1 * i, 0.1);
      EXPECT_EQ(alive, i < 9) << i;
    }
    EXPECT_EQ(skill->cone_count, 9);
    EXPECT_EQ(OfLifetime<CEffectModel>(0.4).size(), 9u);
    delete skill;
  }
}

TEST_F(FxLightPillar, RingsComeOnceAtOneHundredthAndLongFramesMakeEveryCone) {
  auto* skill = std::make_unique<CYayoiSkill7>(kAt, 2.0f, false, 0.0).release();
  // Later counts are compared with this one, so that only quads added by the updates are measured.
  const size_t opening = Billboards(5).size();
  EXPECT_EQ(opening, 4u);
  EXPECT_TRUE(UpdateAt(*skill, 0.0, 0.0));
  // Still short of 0.01 s, so the rings may not have come.
  EXPECT_TRUE(UpdateAt(*skill, 0.005, 0.005));
  EXPECT_EQ(Billboards(5).size(), opening);
  // One step that passes the ring time and the cone ticks at 0.1, 0.2 and 0.3 s: three more quads
  // and three cones.
  EXPECT_TRUE(UpdateAt(*skill, 0.35, 0.345));
  EXPECT_EQ(Billboards(5).size(), opening + 3);
  EXPECT_EQ(skill->cone_count, 3);
  for (const CEffectModel* cone : OfLifetime<CEffectModel>(0.4)) {
    // A cone's two colours share their RGB and differ in alpha, 0 for one and 0x78 for the other.
    EXPECT_EQ(cone->start.colourA, 0x00C86432u);
    EXPECT_EQ(cone->start.colourB, 0x78C86432u);
    EXPECT_FALSE(cone->depthTest);
    // Each cone turns by a tenth of pi, 18 degrees, from whatever angle it started at.
    EXPECT_FLOAT_EQ(cone->angleTrack.p[0], cone->start.angle + 0.3141593f);
  }
  // The step to 2.0 s passes far more than nine cone ticks, yet the count stops at nine and the
  // rings are not made a second time.
  EXPECT_FALSE(UpdateAt(*skill, 2.0, 1.65));
  EXPECT_EQ(skill->cone_count, 9);
  EXPECT_EQ(Billboards(5).size(), opening + 3);
  delete skill;
}

TEST_F(FxLightPillar, OnlyADelayedPillarGlowsOnTheGroundMeanwhile) {
  std::make_unique<CYayoiSkill7>(kAt, 2.0f, true, 0.0).release();
  // The ground glow lasts one second plus the delay, so without a delay it would show up as a
  // particle of life 1.0.
  EXPECT_TRUE(ParticlesOfLife(1.0).empty());
  effect_test::ResetEffectEngine();
  std::vector<std::pair<std::string, double>> sounds;
  set_effect_sound_observer([&](const char* name, int, double delay) { sounds.emplace_back(name, delay); });
  std::make_unique<CYayoiSkill7>(kAt, 2.0f, true, 0.5).release();
  set_effect_sound_observer({});
  const std::vector<CBillboard*> glows = ParticlesOfLife(1.5);
  ASSERT_EQ(glows.size(), 1u);
  // The glow starts at once to fill the wait, while the pillar's other parts hold the delay as an
  // elapsed time of -0.5. Its life is 0.5 + 1.0 = 1.5 s.
  EXPECT_EQ(glows[0]->elapsed, 0.0);
  EXPECT_FLOAT_EQ(glows[0]->alphaTrack.a[0], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(glows[0]->alphaTrack.b[0], 2.0f / 3.0f);
  EXPECT_EQ(glows[0]->desc.width, 2.0f);
  for (const CBillboard* part : ParticlesOfLife(1.3)) EXPECT_EQ(part->elapsed, -0.5);
  for (CLightningVolt* bolt : OfLifetime<CLightningVolt>(1.3)) EXPECT_EQ(bolt->elapsed, -0.5);
  ASSERT_EQ(sounds.size(), 6u);
  // The sounds must wait as long as the parts, or they would be heard before the pillar shows.
  for (const auto& sound : sounds) EXPECT_EQ(sound.second, 0.5) << sound.first;
}

TEST_F(FxLightPillar, HoumeizanHandlesTenBoltTicksAndTwoConeTicksInOneLongFrame) {
  auto* skill = std::make_unique<CHoumeizan>(kAt, 2.0f).release();
  EXPECT_EQ(OfLifetime<CLightningVolt>(1.0).size(), 4u);
  EXPECT_TRUE(UpdateAt(*skill, 0.0, 0.0));
  // At one bolt tick per 0.02 s, a step of 0.2 s holds ten. Each makes two bolts and six sparkles,
  // hence 20 and 60. The cone ticks at 0.1 and 0.2 s bring two cones and two rings.
  EXPECT_TRUE(UpdateAt(*skill, 0.2, 0.2));
  EXPECT_EQ(skill->tick_count, 10);
  EXPECT_EQ(OfLifetime<CLightningVolt>(0.7).size(), 20u);
  EXPECT_EQ(ParticlesOfLife(0.7).size(), 60u);
  EXPECT_EQ(OfLifetime<CEffectModel>(0.4).size(), 2u);
  size_t rings = 0;
  for (const CPrimitive* ring : Billboards<CPrimitive>(5)) rings += ring->life == 0.4 ? 1 : 0;
  EXPECT_EQ(rings, 2u);
  // The 20th bolt tick ends it at once.
  EXPECT_TRUE(UpdateAt(*skill, 0.39, 0.19));
  EXPECT_EQ(skill->tick_count, 19);
  // By 0.5 s there would be 25 ticks, but the count must stop at 20, which is reached at 0.4 s.
  EXPECT_FALSE(UpdateAt(*skill, 0.5, 0.11));
  EXPECT_EQ(skill->tick_count, 20);
  delete skill;
}

// Per tick: the radius and angle, one width per bolt (each bolt then draws its own path), and
// per sparkle its reach and size.
TEST(FxLightPillarRandomOrder, BoltTickDrawsRadiusAngleWidthsThenSparkles) {
  effect_test::ResetEffectEngine();
  // The bolts' circle is turned according to the view direction, so the expected positions below
  // hold only for this one.
  GetBillboardView().direction = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
  auto* skill = std::make_unique<CHoumeizan>(kAt, 2.0f).release();
  // The constructor's draws and the first update are finished before the seed is set, so the
  // replay covers exactly one bolt tick.
  skill->elapsed = 0.0;
  ASSERT_TRUE(skill->Update(0.0));
  velkor::seed_global_random_engine(effect_census::kSeed);
  // Copied before the tick, since the replay has to start from the state the tick started from.
  auto reference = velkor::global_random_engine();
  ASSERT_TRUE(UpdateAt(*skill, 0.02, 0.02));
  const std::vector<CLightningVolt*> bolts = OfLifetime<CLightningVolt>(0.7);
  const std::vector<CBillboard*> sparkles = ParticlesOfLife(0.7);
  ASSERT_EQ(bolts.size(), 2u);
  ASSERT_EQ(sparkles.size(), 6u);
  // Puts the state from before the tick into the global generator for the replay and keeps the
  // state after the tick in reference.
  std::swap(reference, velkor::global_random_engine());
  // Radius and angle are drawn once and shared by both bolts and all six sparkles of the tick. A
  // draw of 0.5 gives a radius of 50.
  const float r = 40.0f + 20.0f * velkor::draw_uniform_real(kEffectAmountRange);
  const float b = 6.2831855f * velkor::draw_uniform_real(kEffectAmountRange);
  // Looking along +z, the ground circle turns a quarter about x, taking up to +z and +z down.
  const D3DXVECTOR3 w(r * std::cos(b), -r * std::sin(b), 0.0f);
  for (int i = 0; i < 2; ++i) {
    // The second bolt is three times as wide as the first for the same draw: 0.5 gives 0.125 x 2 =
    // 0.25 for one and 0.75 for the other.
    const float width = (0.1f + 0.05f * velkor::draw_uniform_real(kEffectAmountRange)) * 2.0f * (i == 0 ? 1.0f : 3.0f);
    // Building a bolt draws its jagged path from the global generator. This copy therefore gives
    // the path to compare with and also moves the generator on to where the next width is drawn;
    // leaving it out would shift all later values.
    const CLightningVolt made(bolts[i]->a, bolts[i]->b, bolts[i]->c, width, 0.0f, 0, 0.7);
    EXPECT_EQ(bolts[i]->width, width);
    // Compared with a tolerance because the turned circle is worked out here by a direct formula,
    // which may round differently from the effect's own calculation.
    EXPECT_NEAR(bolts[i]->c.x, kAt.x + w.x, 1e-4f);
    EXPECT_NEAR(bolts[i]->c.y, kAt.y + w.y, 1e-4f);
    EXPECT_NEAR(bolts[i]->c.z, kAt.z + w.z, 1e-4f);
    EXPECT_TRUE(bolts[i]->taper);
    EXPECT_FALSE(bolts[i]->depthTest);
    // The bound is inclusive: a bolt has one more point than pointCount.
    for (int k = 0; k <= made.pointCount; ++k) EXPECT_EQ(bolts[i]->bolt[k], made.bolt[k]) << k;
  }
  for (int j = 0; j < 6; ++j) {
    const float reach = 0.6f + 0.3f * velkor::draw_uniform_real(kEffectAmountRange);
    // Even sparkles are half the size of odd ones: a draw of 0.5 gives 1.2 x 2 x 0.5 = 1.2 for an
    // even one and 2.4 for an odd one.
    const float half = (0.8f + 0.8f * velkor::draw_uniform_real(kEffectAmountRange)) * 2.0f * (j % 2 == 0 ? 0.5f : 1.0f);
    // Unlike the bolts, the sparkles head for the circle lying flat on the ground, not the one
    // turned to the view, and stop short of its full radius.
    const D3DXVECTOR3 target = kAt + reach * r * D3DXVECTOR3(std::cos(b), 0.0f, std::sin(b));
    EXPECT_EQ(sparkles[j]->desc.width, half);
    EXPECT_EQ(sparkles[j]->positionTrack.a[0], target.x);
    EXPECT_EQ(sparkles[j]->positionTrack.a[2], target.z);
    // The mask drops the alpha byte. The first two sparkles have one colour and the other four
    // another.
    EXPECT_EQ(sparkles[j]->desc.color & 0xFFFFFFu, j < 2 ? 0x643296u : 0x6464C8u);
    EXPECT_FALSE(sparkles[j]->depthTest);
  }
  // Swaps back and compares the states, which shows that the tick drew nothing beyond what was
  // replayed.
  std::swap(reference, velkor::global_random_engine());
  const auto& engine = velkor::global_random_engine();
  EXPECT_TRUE(engine.x == reference.x && engine.y == reference.y && engine.z == reference.z &&
              engine.w == reference.w);
  delete skill;
  // This test has no fixture to clean up after it, so it restores the global view and the engine
  // itself.
  GetBillboardView() = SBillboardView{};
  effect_test::ResetEffectEngine();
}

TEST_F(FxLightPillar, IdsPlaceAndSizeTheirPillars) {
  const struct {
    int32_t id;
    float scale;
    float param1;
    size_t pillars;
    float first_size;
    double start;
  } rows[] = {
      {196, 2.0f, 0.0f, 1, 2.0f, 0.0},
      {344, 2.0f, 0.3f, 1, 3.5f, -0.3f},
      {463, 2.0f, 0.0f, 8, 2.0f, -1.0},
      {601, 0.0f, 0.0f, 1, 9.0f, 0.0},
      {630, 0.0f, 0.0f, 6, 6.0f, 0.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    Dispatch(row.id, row.scale, row.param1);
    const std::vector<CYayoiSkill7*> pillars = ListedEffects<CYayoiSkill7>();
    ASSERT_EQ(pillars.size(), row.pillars);
    EXPECT_EQ(pillars[0]->size, row.first_size);
    EXPECT_EQ(pillars[0]->elapsed, row.start);
  }
  const struct {
    int32_t id;
    float scale;
    float size;
  } houmeizans[] = {{548, 2.0f, 6.0f}, {629, 0.0f, 6.0f}, {629, 0.001f, 0.001f}};
  for (const auto& row : houmeizans) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    Dispatch(row.id, row.scale);
    const std::vector<CHoumeizan*> found = ListedEffects<CHoumeizan>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->size, row.size);
  }
}

TEST_F(FxLightPillar, ADelayThatIsNoNumberStartsAtOnce) {
  Dispatch(344, 1.0f, std::nanf(""));
  const std::vector<CYayoiSkill7*> pillars = ListedEffects<CYayoiSkill7>();
  ASSERT_EQ(pillars.size(), 1u);
  EXPECT_EQ(pillars[0]->elapsed, 0.0);
  effect_census::RunFrames(70, 1.0 / 60.0);
  EXPECT_TRUE(ListedEffects<CYayoiSkill7>().empty());
}

TEST_F(FxLightPillar, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterLightPillarArms, arms));
}

}  // namespace
