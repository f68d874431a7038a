/*
 * Drives a row of ground flames through its creation, its growth and its end. A request carries
 * the signed flame count as a float. CGroundFlame turns it into a count and an aim, then adds one
 * CFlame for each tenth of a second that completes. Cases that own the effect step it through
 * RunRaw, which moves the clock before the update. The lone CFlame is left to the engine's list
 * and stepped by UpdateEffects. The sound cases go through DispatchEffect with registered arms, so
 * they also cover which ids give a flame and what it plays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/fire/ground_flame.h"
#include "effect/library/library_arms.h"
#include "effect/library/auras/upper.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/recording_sound_player.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using fx_test::made_t;
using fx_test::random_order_t;

constexpr float kTwoPi = 6.2831855f;
const D3DXVECTOR3 kGround(2.0f, 0.0f, 3.0f);

// Count and facing travel apart: the count goes as a float in param1, where its sign also matters,
// and the facing in direction.x. Callers that want another kind of flame overwrite the id
// afterwards.
SEffectRequest FlameRequest(float count, float facing, float scale = 2.0f) {
  SEffectRequest request;
  request.id = 97;
  request.position = kGround;
  request.direction.x = facing;
  request.scale = scale;
  request.param1 = SEffectParam::FromFloat(count);
  return request;
}

// The requester's part: the elapsed time grows by the raw step, the flame gates it itself.
void RunRaw(CEffect& effect, double dt) {
  // The clock moves before the call, so Update sees the age it has just reached. Cases open with a
  // step of 0.0 to give the effect an update at age 0 before the step they measure.
  effect.elapsed += dt;
  effect.Update(dt);
}

class FxFlame : public effect_census::EffectLibraryTest {};

// A count of -3 means three flames laid against the facing: from x = 2 they stand at 2, -1 and -4.
// At 0.35 s three tenths are complete, so the whole row is out.
TEST_F(FxFlame, NegativeCountLaysTheFlamesTheOtherWay) {
  std::unique_ptr<CGroundFlame> flame(CreateGroundFlame(FlameRequest(-3.0f, 1.0f), 0xc8c85032, false));
  EXPECT_EQ(flame->flame_count, 3);
  RunRaw(*flame, 0.0);
  RunRaw(*flame, 0.35);
  const auto flames = ListedEffects<CFlame>();
  ASSERT_EQ(flames.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(flames[k]->position.x, 2.0f - 3.0f * static_cast<float>(k));
    EXPECT_FLOAT_EQ(flames[k]->position.y, 0.3f);
    EXPECT_FLOAT_EQ(flames[k]->half_size, 3.0f);
    EXPECT_FLOAT_EQ(flames[k]->rise, 6.0f);
  }
}

// The float is cut to a whole number before its sign is read, so -0.5 becomes 0 and keeps the aim
// at 1. The magnitude stops at 64. The row of -2147483648 matters because that int has no positive
// counterpart, and NaN and the infinities because converting them straight to int is undefined.
TEST_F(FxFlame, CountsFromTheFirstParameterAreBoundedAndNaNIsNone) {
  struct row_t {
    float param1;
    int count;
    float aim;
  };
  const row_t rows[] = {
      {0.0f, 0, 1.0f},
      {2.9f, 2, 1.0f},
      {-0.5f, 0, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0, 1.0f},
      {-2147483648.0f, 64, -1.0f},
      {1e30f, 64, 1.0f},
      {-std::numeric_limits<float>::infinity(), 64, -1.0f},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.param1);
    std::unique_ptr<CGroundFlame> flame(CreateGroundFlame(FlameRequest(row.param1, 1.0f), 0xc8c85032, false));
    EXPECT_EQ(flame->flame_count, row.count);
    EXPECT_EQ(flame->aim, row.aim);
  }
}

TEST_F(FxFlame, NoFlameEndsAfterSevenTenths) {
  std::unique_ptr<CGroundFlame> flame(CreateGroundFlame(FlameRequest(0.0f, 1.0f), 0xc8c85032, false));
  RunRaw(*flame, 0.0);
  RunRaw(*flame, 0.69);
  // RunRaw drops the result of Update, so a further update of zero length asks whether the effect
  // still lives without ageing it.
  EXPECT_TRUE(flame->Update(0.0));
  RunRaw(*flame, 0.02);
  EXPECT_FALSE(flame->Update(0.0));
  EXPECT_TRUE(ListedEffects<CFlame>().empty());
}

// At 0.25 s two tenths are complete, so two flames exist. Each is aged from the start of its own
// tenth: 0.25 - 0.0 and 0.25 - 0.1. Without that catch-up a slow frame would start both at the
// same age.
TEST_F(FxFlame, OneLongUpdateMakesEveryFlameDueAtItsOwnAge) {
  std::unique_ptr<CGroundFlame> flame(CreateGroundFlame(FlameRequest(5.0f, 1.0f), 0xc8c85032, false));
  RunRaw(*flame, 0.0);
  RunRaw(*flame, 0.25);
  ASSERT_EQ(flame->flame_rects.size(), 2u);
  EXPECT_DOUBLE_EQ(flame->flame_rects[0]->elapsed, 0.25);
  EXPECT_DOUBLE_EQ(flame->flame_rects[1]->elapsed, 0.15);
  EXPECT_EQ(Billboards<CPrimitive>(5).size(), 8u);
  std::vector<platform::win::RECT> rects;
  flame->GetScreenRects(rects);
  EXPECT_EQ(rects.size(), 2u);
  // The clock now reads 1.15 s. More than five tenths have passed, yet the count stops at the five
  // requested. The first rectangle has ended and its slot is null, so code that walks flame_rects
  // must expect null entries.
  RunRaw(*flame, 0.9);
  EXPECT_EQ(flame->flames_spawned, 5);
  EXPECT_EQ(flame->flame_rects[0], nullptr);
}

TEST_F(FxFlame, FlamePuffsEveryThreeHundredthsForFourTenths) {
  // The effect list keeps the new flame, so release() gives up ownership and the loop waits for
  // the flame to leave that list. The limit of 100 frames stops the loop if it never does.
  std::make_unique<CFlame>(0.4, 0.4, 0.03, kGround, 1.0f, 2.0f, 0xc8c85032).release();
  UpdateEffects(0.0);
  int frames = 0;
  while (!ListedEffects<CFlame>().empty() && frames < 100) {
    UpdateEffects(0.1);
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  // 0.4 / 0.03 is 13.3, so thirteen puffs fit, although the 0.1 s frames are longer than the puff
  // interval and each frame must make several.
  EXPECT_EQ(Billboards(5).size(), 13u);
}

TEST_F(FxFlame, SmokeDrawsPitchBeforeYawAndPushesSideways) {
  const fx_test::random_order_case_t row = {
      "flame smoke", [] { SpawnFlameSmoke(kGround, 0xc8c85032, 2.0f, 3.0f, 0.5); },
      [](random_order_t& r, const made_t& made) {
        // The reference draws must follow the spawner's order exactly, since one swapped pair
        // changes the values after it. Life is 0.5 s, so speeds are divided by 0.5 and
        // accelerations by its square, 0.25. The upward speed is 0.8 * 3 / 0.5 = 4.8.
        const float s0 = 2.0f * (0.4f + 0.2f * r.Uniform());
        const float a = kTwoPi * r.Uniform();
        const float radius = 5.0f * r.Uniform();
        const float g = -1.3f - 0.3f * r.Uniform();
        const float k = (2.0f + 0.5f * r.Uniform()) * 2.0f;
        const float pitch = kTwoPi * r.Uniform();
        const float yaw = kTwoPi * r.Uniform();
        const D3DXVECTOR3 d = UnitVectorOfAngles(pitch, yaw);
        const float vx = radius * std::cos(a) * 2.0f;
        ASSERT_EQ(made.billboards.size(), 1u);
        const CBillboard& puff = *made.billboards[0];
        EXPECT_EQ(puff.desc.width, s0);
        EXPECT_EQ(puff.positionTrack.a[0], static_cast<float>((d.x * 2.0f + vx) / 0.5));
        EXPECT_EQ(puff.positionTrack.a[1], static_cast<float>(0.8f * 3.0f / 0.5));
        EXPECT_EQ(puff.positionTrack.b[0], static_cast<float>(g * vx / 0.25));
        EXPECT_EQ(puff.positionTrack.b[1], static_cast<float>(k / 0.25));
        EXPECT_EQ(puff.sizeTrack.a[0], 2.4f * s0);
      }};
  fx_test::RunRandomOrderCase(row);
}

class FxFlameSounds : public effect_test::RecordingSoundTest {
 protected:
  void SetUp() override {
    // The waves are written before the base SetUp, so they are already in place when the sound
    // side starts.
    for (const char* name : {"ef063", "ef064"}) program_.write(std::string("sound/") + name + ".wav", effect_test::ToneWav());
    RecordingSoundTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  // Matches on part of the path, so the folder and extension do not matter; each match adds one.
  int CountPlayed(const std::string& name) const {
    int count = 0;
    for (const effect_test::played_t& sound : Played()) count += sound.path.find(name) != std::string::npos;
    return count;
  }
  CEffectArmTable arms_;
};

TEST_F(FxFlameSounds, PillarFlamesAreWiderAndCloseWithOneSound) {
  SEffectRequest request = FlameRequest(3.0f, 1.0f);
  request.id = 143;
  std::unique_ptr<CEffect> held(DispatchEffect(&request, arms_));
  // The cast gives null both when dispatch returns nothing and when it returns another type, so
  // one check covers both. The pointer is borrowed; held keeps ownership.
  auto* flame = dynamic_cast<CGroundFlame*>(held.get());
  ASSERT_NE(flame, nullptr);
  RunRaw(*flame, 0.0);
  for (int i = 0; i < 40; ++i) {
    RunRaw(*flame, 0.01);
    // Sounds are aged by the same 0.01 s as the flame, so the counts are taken over 0.4 s on both
    // clocks.
    AgeEffectSounds(0.01);
  }
  ASSERT_EQ(flame->flame_rects.size(), 3u);
  EXPECT_FLOAT_EQ(flame->flame_rects[0]->sizeTrack.a[0], 2.4f);
  EXPECT_FLOAT_EQ(flame->flame_rects[0]->sizeTrack.a[1], 3.6f);
  EXPECT_EQ(ListedEffects<CUpper>().size(), 3u);
  EXPECT_EQ(CountPlayed("ef063"), 1);
  EXPECT_EQ(CountPlayed("ef064"), 3);
}

TEST_F(FxFlameSounds, HeldFlamesComeBackUnlistedAndFreezeWhileTheGateIsShut) {
  for (const int32_t id : {97, 126, 143}) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    SEffectRequest request = FlameRequest(2.0f, 1.0f);
    request.id = id;
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms_));
    auto* flame = dynamic_cast<CGroundFlame*>(held.get());
    ASSERT_NE(flame, nullptr);
    // An index of -1 means the effect is not in the engine's list, so its holder has to update it,
    // as RunRaw does here.
    EXPECT_EQ(flame->listIndex, -1);
    EXPECT_EQ(flame->color, id == 126 ? 0xc8643296u : 0xc8c85032u);
    RunRaw(*flame, 0.0);
    RunRaw(*flame, 0.1);
    ASSERT_EQ(flame->flames_spawned, 1);
    const double rectAge = flame->flame_rects[0]->elapsed;
    // With the gate shut the raw clock still grows, but neither a new flame nor the age of the
    // first rectangle may follow.
    EffectUpdateMask = kEffectScenarioGroup;
    RunRaw(*flame, 0.1);
    EXPECT_EQ(flame->flames_spawned, 1);
    EXPECT_EQ(flame->flame_rects[0]->elapsed, rectAge);
    EffectUpdateMask = kEffectAllGroups;
    RunRaw(*flame, 0.1);
    // The raw steps add up to 0.3 s, which would make three flames. Two are expected, so the step
    // taken behind the shut gate must not be made up later.
    EXPECT_EQ(flame->flames_spawned, 2);
  }
}

}  // namespace
