// Knife skills: the streaks of one long first frame, the slash's alpha shares, the strike's
// angle rule, id 65's fixed size, the burst rounds' delays and the finisher's draw order.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/library_arms.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/skill_effect_fixture.h"
#include "vlib/random/random_between.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// Fixes the position at kAt for all dispatches, so that a test names only the values it varies.
class FxKnifeSkill : public fx_test::SkillEffectTest {
 protected:
  void Dispatch(int32_t id, float scale, float param1 = 0.0f, float facing = 0.0f) {
    SkillEffectTest::Dispatch(id, kAt, scale, param1, facing);
  }

  // Uses EXPECT because ASSERT can't be used in a function that returns a value. With no skill it
  // returns null, so callers must check before reading; with several it records a failure and
  // returns the first.
  static CKnifeSkill* OnlyKnifeSkill() {
    const std::vector<CKnifeSkill*> skills = ListedEffects<CKnifeSkill>();
    EXPECT_EQ(skills.size(), 1u);
    return skills.empty() ? nullptr : skills[0];
  }
};

TEST_F(FxKnifeSkill, StreaksComeEveryFourHundredthsAndTheThirdEndsIt) {
  const struct {
    const char* name;
    // Elapsed is the time after the step. Ticks lie at 0.04, 0.08 and 0.12: the frame ending at
    // 0.05 passes the first, the one ending at 0.09 the second, and 0.121 the third, while a
    // single step to 0.13 passes all three.
    std::vector<std::pair<double, double>> frames;  // (elapsed, dt)
    size_t streaks;
    bool alive;
  } rows[] = {
      {"first update", {{0.0, 0.0}}, 0, true},
      {"one long first real frame", {{0.0, 0.0}, {0.13, 0.13}}, 3, false},
      {"two streaks so far", {{0.0, 0.0}, {0.05, 0.05}, {0.09, 0.04}}, 2, true},
      {"the third at 0.12", {{0.0, 0.0}, {0.05, 0.05}, {0.09, 0.04}, {0.121, 0.031}}, 3, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    // Released to a raw pointer because its owner depends on the outcome: the test deletes the
    // skill only if its last update ended it.
    auto* skill = std::make_unique<CKnifeSkill>(kAt, 6.0f, 0x78643296, 0.5f, 2.0f).release();
    // A copy, not a reference: it must keep the state from before the updates, while the one taken
    // afterwards reads the live engine.
    const auto before = velkor::global_random_engine();
    bool alive = true;
    // Only the last frame's result is kept, as that is the one the row's alive flag describes.
    for (const auto& [elapsed, dt] : row.frames) alive = UpdateAt(*skill, elapsed, dt);
    EXPECT_EQ(alive, row.alive);
    // The streaks take no random draw.
    const auto& after = velkor::global_random_engine();
    EXPECT_TRUE(after.x == before.x && after.y == before.y && after.z == before.z && after.w == before.w);
    const std::vector<CBillboard*> streaks = Billboards(5);
    ASSERT_EQ(streaks.size(), row.streaks);
    for (const CBillboard* streak : streaks) {
      EXPECT_EQ(streak->desc.width, 0.0f);
      // The height is a twentieth of the length times the constructor's last argument: 6 / 20 x 2
      // = 0.6. The streak then widens from 0 to 6 while its height shrinks to 0.
      EXPECT_EQ(streak->desc.height, 6.0f / 20.0f * 2.0f);
      EXPECT_EQ(streak->desc.rotation, 0.5f);
      EXPECT_EQ(streak->desc.color, 0x78643296u);
      EXPECT_EQ(streak->life, 0.2);
      EXPECT_EQ(streak->sizeTrack.a[0], 6.0f);
      EXPECT_EQ(streak->sizeTrack.a[1], 0.0f);
      EXPECT_FALSE(streak->depthTest);
    }
    if (!alive) delete skill;
  }
}

TEST_F(FxKnifeSkill, SlashSharesTheColoursAlphaBetweenRingsFlashesAndStreaks) {
  std::vector<std::string> sounds;
  // The observer writes to a local vector by reference, so it has to be removed before the test
  // returns; a sound played later would otherwise write to a vector that no longer exists.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  Dispatch(157, 2.0f);
  set_effect_sound_observer({});
  EXPECT_EQ(sounds, (std::vector<std::string>{"ef908", "sb020"}));
  size_t rings = 0, flashes = 0;
  for (const CBillboard* quad : Billboards(5)) {
    // The parts share one RGB value and are told apart by life and alpha. The alphas fit shares of
    // 200: half is 100 (0x64) for the rings, four fifths is 160 (0xA0) for the flashes and three
    // fifths is 120 (0x78) for the streaks.
    if (quad->life == 0.4 && quad->desc.color == 0x64643296u) ++rings;
    if (quad->life == 0.2 && quad->desc.color == 0xA0643296u) ++flashes;
  }
  EXPECT_EQ(rings, 2u);
  EXPECT_EQ(flashes, 2u);
  const CKnifeSkill* skill = OnlyKnifeSkill();
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(skill->colour, 0x78643296u);
  // Six times the requested scale of 2.
  EXPECT_EQ(skill->length, 12.0f);
  EXPECT_EQ(skill->rotation, -0.1f);
}

TEST_F(FxKnifeSkill, StrikeAtTurnsTheAngleByTheFacing) {
  // A negative facing mirrors the angle, and the result is then brought into 0 to 360 degrees. So
  // -90 facing -1 becomes 90, -90 facing 1 becomes 270, and 45 facing -1 becomes -45 and then 315.
  // A facing of 0 counts as not negative and leaves 45 as it is.
  const struct {
    float angle, facing;
    float radians;
  } rows[] = {
      {-90.0f, -1.0f, 90.0f * 0.017453292f},
      {-90.0f, 1.0f, 270.0f * 0.017453292f},
      {45.0f, -1.0f, 315.0f * 0.017453292f},
      {45.0f, 0.0f, 45.0f * 0.017453292f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.angle);
    SCOPED_TRACE(row.facing);
    effect_test::ResetEffectEngine();
    Dispatch(204, 2.0f, row.angle, row.facing);
    const CKnifeSkill* skill = OnlyKnifeSkill();
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->rotation, row.radians);
    // Here the length is 7.5 times the scale.
    EXPECT_EQ(skill->length, 15.0f);
    EXPECT_EQ(skill->colour, 0x786464C8u);
  }
  // Clears the last row's skill, because OnlyKnifeSkill accepts exactly one.
  effect_test::ResetEffectEngine();
  Dispatch(720, 1.0f, 30.0f, 1.0f);
  const CKnifeSkill* orange = OnlyKnifeSkill();
  ASSERT_NE(orange, nullptr);
  EXPECT_EQ(orange->colour, 0x84C85032u);  // 3 x (220 / 5)
}

TEST_F(FxKnifeSkill, Id65IgnoresTheRequestedScale) {
  std::vector<std::string> sounds;
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  Dispatch(65, 0.25f);
  set_effect_sound_observer({});
  const CKnifeSkill* skill = OnlyKnifeSkill();
  ASSERT_NE(skill, nullptr);
  // The scale is fixed at 7, giving 52.5; had the requested 0.25 been used, the length would be
  // 1.875.
  EXPECT_EQ(skill->length, 7.5f * 7.0f);
  EXPECT_EQ(skill->rotation, 0.0f);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back(), "sb022");
}

TEST_F(FxKnifeSkill, FlurriesMakeTwoFinishersAndTheWideOneTurnsThemUp) {
  const struct {
    int32_t id;
    float rotation;
    size_t concentrations;
  } rows[] = {{159, -1.670796f, 0}, {398, -1.670796f, 1}, {435, -1.5707964f, 0}, {723, 0.0f, 0}};
  // The angle -1.5707964 is a quarter turn, straight up or down, and -1.670796 is 0.1 radian
  // further. Id 723 makes no knife skill, so its rotation is never compared.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    Dispatch(row.id, 1.0f);
    const std::vector<CKnifeSkill*> skills = ListedEffects<CKnifeSkill>();
    ASSERT_EQ(skills.size(), row.id == 723 ? 0u : 2u);
    for (const CKnifeSkill* skill : skills) {
      EXPECT_EQ(skill->rotation, row.rotation);
      EXPECT_EQ(skill->colour, 0x78643296u);
    }
    EXPECT_EQ(ListedEffects<CConcentrate>().size(), row.concentrations);
  }
}

TEST_F(FxKnifeSkill, BurstRoundsStartAFifteenthOfASecondApartWithoutRandomDelays) {
  std::vector<std::pair<std::string, double>> sounds;
  set_effect_sound_observer([&](const char* name, int, double delay) { sounds.emplace_back(name, delay); });
  Dispatch(654, 1.0f);
  set_effect_sound_observer({});
  EXPECT_TRUE(ListedEffects<CKnifeSkill>().empty());
  std::vector<long> glowDelays;
  for (const CBillboard* glow : Billboards(5)) {
    // A delayed glow starts with a negative elapsed time, so negating it gives the delay. Rounding
    // to hundredths of a second allows an exact comparison of whole numbers, yet still shows a
    // random delay of a hundredth or more.
    if (glow->life == 0.4 && glow->desc.color == 0xC86464C8u) glowDelays.push_back(std::lround(-glow->elapsed * 100.0));
  }
  std::sort(glowDelays.begin(), glowDelays.end());
  std::vector<long> expected;
  // Three rounds of 32 glows each, 96 in all, starting at 0, 0.15 and 0.30 s.
  for (long d : {0L, 15L, 30L}) expected.insert(expected.end(), 32, d);
  EXPECT_EQ(glowDelays, expected);
  ASSERT_EQ(sounds.size(), 12u);
  // The twelve sounds make four per round, so index 4 opens the second round and index 11 closes
  // the third.
  EXPECT_EQ(sounds[4], (std::pair<std::string, double>{"ef909", 0.15}));
  EXPECT_EQ(sounds[11], (std::pair<std::string, double>{"ef703", 0.3}));
}

// The finisher's glow burst and sparks draw first; then each of the 32 glows draws its two
// angles, its reach, its size and its random start delay.
TEST(FxKnifeSkillRandomOrder, FinisherGlowsDrawTheirDirectionReachSizeAndDelayInOrder) {
  constexpr uint32_t kColour = 0xC8643296;
  constexpr float kScale = 2.0f;
  effect_test::ResetEffectEngine();
  velkor::seed_global_random_engine(effect_census::kSeed);
  // Plays the finisher's opening alone, from the same seed, to learn the generator state in which
  // its glows begin to draw. The arguments must match those the finisher passes, or the replay
  // starts from the wrong state.
  SpawnGlowBurst(kAt, 0xC8C86432, kScale, 0.0);
  SpawnHitSparksAround(kAt, HalfAlpha(kColour), 1.4f * kScale, 24, 1.0f, 1.2, 0.0);
  auto reference = velkor::global_random_engine();
  effect_test::ResetEffectEngine();
  // Back to the same seed, so the finisher repeats the opening's draws before it comes to its
  // glows.
  velkor::seed_global_random_engine(effect_census::kSeed);
  SpawnKnifeFinisher(kAt, kColour, kScale, 15.0f, 0.3f);
  std::vector<CBillboard*> glows;
  for (CBillboard* glow : Billboards(5)) {
    if (glow->desc.color == kColour && glow->life == 0.4) glows.push_back(glow);
  }
  ASSERT_EQ(glows.size(), 32u);
  // The draw functions use the global generator, so the state after the opening is swapped in for
  // the replay. Meanwhile reference holds the state in which the finisher left the generator, for
  // the comparison at the end.
  std::swap(reference, velkor::global_random_engine());
  for (const CBillboard* glow : glows) {
    // Each draw has its own statement, because C++ does not fix the order in which operands of one
    // expression are evaluated. Yaw has to come before pitch.
    const float yaw = 6.2831855f * velkor::draw_uniform_real(kEffectAngleRange);
    const float pitch = 6.2831855f * velkor::draw_uniform_real(kEffectAngleRange);
    const D3DXVECTOR3 d(static_cast<float>(std::cos(static_cast<double>(pitch)) * std::cos(static_cast<double>(yaw))),
                        static_cast<float>(std::sin(static_cast<double>(pitch))),
                        static_cast<float>(std::cos(static_cast<double>(pitch)) * std::sin(static_cast<double>(yaw))));
    // The square root moves the reaches outward: a draw of 0.25 gives 0.8 x 2 x 0.5 = 0.8, and the
    // glow starts at half of that, 0.4 from the centre.
    const float q = 0.8f * kScale * std::sqrt(velkor::draw_uniform_real(kEffectAngleRange));
    // A draw of 0.5 gives a size of 0.675; the glow opens at half of it and grows to the whole.
    const float h = 0.15f + 1.05f * velkor::draw_uniform_real(kEffectAngleRange);
    const double start = velkor::RandomBetween(0.0, -0.2);
    EXPECT_EQ(glow->desc.position, kAt + 0.5f * q * d);
    EXPECT_EQ(glow->desc.width, 0.5f * h);
    EXPECT_EQ(glow->sizeTrack.a[0], h);
    EXPECT_EQ(glow->elapsed, start);
    EXPECT_LE(start, 0.0);
    EXPECT_GE(start, -0.2);
  }
  // Swaps the states back, so the live generator is again as the finisher left it and reference is
  // where the replay ended. They agree only if the finisher drew nothing beyond the replayed
  // values.
  std::swap(reference, velkor::global_random_engine());
  const auto& engine = velkor::global_random_engine();
  EXPECT_TRUE(engine.x == reference.x && engine.y == reference.y && engine.z == reference.z &&
              engine.w == reference.w);
  effect_test::ResetEffectEngine();
}

TEST_F(FxKnifeSkill, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterKnifeSkillArms, arms));
}

}  // namespace
