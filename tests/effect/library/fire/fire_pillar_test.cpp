// The fire pillar, the blue fire rain and the smoke cloud: the helix track, what each id starts
// and how a zero scale is taken, and the cloud's puffs facing the viewer in their draw order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/fire/fire.h"
#include "effect/library/fire/fire_pillar.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/character_skills/light_pillars.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/library/skill_effect_fixture.h"
#include "vlib/math/ease_functions.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(2.0f, 1.0f, -3.0f);

// Saves the viewer's look direction around each test. It lives in the global application object,
// so a direction set by one smoke cloud test would otherwise reach the tests after it.
class FxFirePillar : public fx_test::SkillEffectTest {
 protected:
  void SetUp() override {
    SkillEffectTest::SetUp();
    ASSERT_NE(g_D3DApplication, nullptr);
    savedLook_ = g_D3DApplication->lookDir;
  }
  void TearDown() override {
    // The null check matters because gtest runs TearDown even when an assertion in SetUp has
    // failed.
    if (g_D3DApplication != nullptr) g_D3DApplication->lookDir = savedLook_;
    SkillEffectTest::TearDown();
  }

  D3DXVECTOR3 savedLook_;
};

// The parameters are start angle, radius and height. Progress is the square of the elapsed share,
// so half the time gives a quarter of the climb: at 0.5 s the height is 2 + 10 × 0.25 = 4.5 and
// the angle 0.75π + 0.5. The full 3π is one and a half turns.
TEST(FirePillarTrack, SpiralRiseClimbsOneAndAHalfTurnsSlowlyAtFirst) {
  const float start[3] = {1.0f, 2.0f, 3.0f};
  const float p[3] = {0.5f, 2.0f, 10.0f};
  const struct {
    double elapsed;
    float q;
  } rows[] = {{0.0, 0.0f}, {0.5, 0.25f}, {1.0, 1.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.elapsed);
    float out[3] = {};
    EXPECT_TRUE(MotionSpiralRise3(out, start, row.elapsed, 1.0, EaseLinear, p, nullptr));
    const float g = 3.0f * 3.14159274f * row.q + 0.5f;
    EXPECT_FLOAT_EQ(out[0], 1.0f + 2.0f * std::sin(g));
    EXPECT_FLOAT_EQ(out[1], 2.0f + 10.0f * row.q);
    EXPECT_FLOAT_EQ(out[2], 3.0f + 2.0f * std::cos(g));
  }
  // Five times the lifetime still returns true: this motion does not end its effect, so something
  // else has to.
  float out[3] = {};
  EXPECT_TRUE(MotionSpiralRise3(out, start, 5.0, 1.0, EaseLinear, p, nullptr)) << "live past its lifetime";
}

// The storm gets a fifth of the request's scale. Id 601 reads a zero scale as 6, giving 1.2, while
// 727 passes the zero on. Apart from that, both start the same rings, particles, storm, drops and
// sounds, and only 601 adds the pillar.
TEST_F(FxFirePillar, IdsStartTheirPiecesAndOnly601ReplacesAZeroScale) {
  const struct {
    int32_t id;
    float scale;
    float storm_scale;
    size_t pillars;
  } rows[] = {{601, 0.0f, 6.0f / 5.0f, 1}, {601, 2.0f, 2.0f / 5.0f, 1}, {727, 0.0f, 0.0f, 0}, {727, 5.0f, 1.0f, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    SCOPED_TRACE(row.scale);
    effect_test::ResetEffectEngine();
    // Opened before the dispatch so that the sounds started by it land in the log.
    fx_test::sound_log_t sounds;
    Dispatch(row.id, kAt, row.scale);
    const std::vector<CEffectModel*> rings = fx_test::OfLifetime<CEffectModel>(0.7);
    ASSERT_EQ(rings.size(), 5u);
    // A negative elapsed is a wait before the start: the five rings begin at 0, 0.1, 0.2, 0.3 and
    // 0.4 s.
    for (size_t j = 0; j < rings.size(); ++j) EXPECT_EQ(rings[j]->elapsed, -0.1 * static_cast<double>(j));
    EXPECT_EQ(fx_test::ParticlesOfLife(0.8).size(), 60u);
    const std::vector<CFireStorm*> storms = ListedEffects<CFireStorm>();
    ASSERT_EQ(storms.size(), 1u);
    EXPECT_FLOAT_EQ(storms[0]->scale, row.storm_scale);
    EXPECT_FALSE(storms[0]->cool_colors);
    EXPECT_EQ(storms[0]->elapsed, -0.6);
    const std::vector<CMolotov*> drops = ListedEffects<CMolotov>();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->elapsed, -0.6);
    const std::vector<CYayoiSkill7*> pillars = ListedEffects<CYayoiSkill7>();
    ASSERT_EQ(pillars.size(), row.pillars);
    if (!pillars.empty()) {
      // One and a half times the scale after the zero has been replaced: 9 for a scale of 0, 3 for
      // a scale of 2.
      EXPECT_FLOAT_EQ(pillars[0]->size, 1.5f * (row.scale == 0.0f ? 6.0f : row.scale));
    }
    // Keeps only the five named sounds, in the order they were called, so other sounds in the log
    // do not matter but a swapped or doubled one of these does.
    std::vector<std::pair<std::string, double>> own;
    for (const auto& call : sounds.calls) {
      for (const char* name : {"ef048", "ef075", "ef063", "ef064", "ef704"}) {
        if (call.first == name) own.push_back(call);
      }
    }
    const std::vector<std::pair<std::string, double>> expected = {
        {"ef048", 0.0}, {"ef075", 0.0}, {"ef063", 0.6}, {"ef064", 0.6}, {"ef704", 0.6}};
    EXPECT_EQ(own, expected);
  }
}

TEST_F(FxFirePillar, PillarRunsOutAndLeavesTheListAsItFoundIt) {
  const size_t before = fx_test::CollectMade().effects.size();
  Dispatch(601, kAt, 0.0f);
  // Ten seconds of frames, enough for the delayed pieces to start and finish too. The count is
  // compared with the one taken before the dispatch, so nothing has to be assumed about an empty
  // list.
  effect_census::RunFrames(10 * 60, 1.0 / 60.0);
  EXPECT_EQ(fx_test::CollectMade().effects.size(), before);
}

TEST_F(FxFirePillar, FireRainIsBlueAndStartsAtOnce) {
  Dispatch(728, kAt, 3.0f);
  const std::vector<CFireStorm*> storms = ListedEffects<CFireStorm>();
  ASSERT_EQ(storms.size(), 1u);
  EXPECT_TRUE(storms[0]->cool_colors);
  // A fifth of the request's scale, as for 601 and 727, would be 0.6; this id gives its storm 1.6
  // instead.
  EXPECT_FLOAT_EQ(storms[0]->scale, 1.6f);
  EXPECT_EQ(storms[0]->elapsed, 0.0);
  const std::vector<CMolotov*> drops = ListedEffects<CMolotov>();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0]->elapsed, 0.0);
  EXPECT_TRUE(fx_test::ParticlesOfLife(0.8).empty());
}

TEST_F(FxFirePillar, SmokeCloudFacesTheViewer) {
  const struct {
    D3DXVECTOR3 look;
    D3DXVECTOR3 lift;  // where the disc's 10 units towards the viewer lead
  } rows[] = {{{0.0f, -1.0f, 0.0f}, {0.0f, 10.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -10.0f}}};
  // The expected lift is the look direction reversed and ten units long: looking straight down
  // raises the cloud by 10, looking along positive z moves it to -10 on z.
  for (const auto& row : rows) {
    effect_test::ResetEffectEngine();
    g_D3DApplication->lookDir = row.look;
    Dispatch(4, kAt, 1.0f);
    ASSERT_EQ(ListedEffects<CSmokeBall>().size(), 1u);
    const std::vector<CBillboard*> puffs = effect_census::Billboards(2);
    ASSERT_EQ(puffs.size(), 600u);
    // The first three sit on a disc of radius 0, so exactly at the lifted centre.
    for (int n = 0; n < 3; ++n) {
      const D3DXVECTOR3 at = puffs[n]->desc.position - kAt;
      EXPECT_NEAR(at.x, row.lift.x, 1e-4f);
      EXPECT_NEAR(at.y, row.lift.y, 1e-4f);
      EXPECT_NEAR(at.z, row.lift.z, 1e-4f);
    }
    // Puffs come in threes, 0.005 s apart after a first wait of 0.5 s. Index 599 belongs to group
    // 199, so it waits 1.495 s.
    EXPECT_EQ(puffs[599]->elapsed, -(0.5 + 0.005 * 199));
    // This is the colour currently shown, not the one in desc, whose alpha is already 140 or more.
    for (const CBillboard* puff : puffs) ASSERT_EQ(puff->color >> 24, 0u) << "shows nothing before its alpha track";
  }
}

// Takes numbers from the reference generator in the order the first puff must use them, then
// compares exactly. Moving, adding or removing one draw in the cloud shifts the values after it,
// so the sequence here has to change along with the code.
TEST_F(FxFirePillar, SmokeCloudPuffDrawsInOrder) {
  g_D3DApplication->lookDir = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
  fx_test::RunRandomOrderCase(
      {"smoke cloud", [] { PlaySmokeCloud(kAt); },
       [](fx_test::random_order_t& reference, const fx_test::made_t&) {
         const std::vector<CBillboard*> puffs = effect_census::Billboards(2);
         ASSERT_EQ(puffs.size(), 600u);
         // These two draws are consumed but not compared; they still have to be taken, or the
         // alpha below would read the wrong number.
         reference.UniformBelowOne();
         reference.Uniform();
         // Gives an alpha from 140 to 199.
         const uint32_t alpha = reference.U32() % 60u + 140u;
         const float k = (reference.Uniform() * 0.2f + 0.4f) * 5.0f;
         const float w = reference.Uniform() * 6.2831855f;
         const double life = (reference.Unit() * 0.4 + 0.8) / 0.7;
         const float b = reference.Uniform() * 6.2831855f;
         const float m = reference.Uniform() * 0.5f + 0.75f;
         const float lift = reference.Uniform() * 15.0f;
         // Turns the puff by up to 45 degrees either way from its starting rotation.
         const float turn = reference.Uniform() * 3.14159274f / 2.0f - 3.14159274f / 4.0f;
         const CBillboard& first = *puffs[0];
         EXPECT_EQ(first.desc.color, (alpha << 24) | 0xB4B4B4u);
         EXPECT_EQ(first.desc.width, k);
         EXPECT_EQ(first.desc.rotation, w);
         EXPECT_EQ(first.life, life);
         EXPECT_EQ(first.positionTrack.a[0], 5.0f * m * std::cos(b));
         EXPECT_EQ(first.positionTrack.b[1], lift);
         EXPECT_EQ(first.rotationTrack.a[0], w + turn);
         EXPECT_EQ(puffs[1]->desc.color & 0xFFFFFFu, 0xB4B4B4u);
         EXPECT_EQ(puffs[3]->desc.color & 0xFFFFFFu, 0xF0F0F0u);
         // Takes the ten draws of each of the other 599 puffs, in the same kinds and order as for
         // the first, so that the reference has used as many numbers as the whole cloud.
         for (int i = 0; i < 599; ++i) {
           reference.UniformBelowOne();
           reference.Uniform();
           reference.U32();
           reference.Uniform();
           reference.Uniform();
           reference.Unit();
           for (int n = 0; n < 4; ++n) reference.Uniform();
         }
       }});
}

TEST_F(FxFirePillar, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterFirePillarArms, arms));
}

}  // namespace
