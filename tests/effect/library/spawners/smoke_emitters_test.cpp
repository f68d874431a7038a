// Smoke emitters: emission ticks at 60 frames a second and in long frames, the ring's growth and
// the puffs' slowing, braking and lift over the run, the draws of a puff in their order, and the
// smoke ball's greys.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/motion.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::Collector;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPuffLayer = 2;

float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Takes the first three values of a motion track as a vector, y included.
float Length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

using FxSmoke = EffectLibraryTest;

TEST_F(FxSmoke, At60FramesASecondEachFrameEmitsOneOrTwoPuffsAndTheFirstNone) {
  const D3DXVECTOR3 centre(1.0f, 2.0f, 3.0f);
  new CSmoke(centre, 2.0f, 0xA0F0F0F0, nullptr, 0.012, 1.0f, 0.0f);
  // The first update emits nothing, so a zero step uses it up and later frames start from a clock
  // of 0.
  RunFrames(1, 0.0);
  EXPECT_TRUE(Billboards(kPuffLayer).empty());
  size_t made = 0;
  int frames = 0;
  while (!ListedEffects<CSmoke>().empty()) {
    // The limit turns an emitter that never ends into a failure instead of an endless loop.
    ASSERT_LT(frames, 60);
    RunFrames(1, kFrame);
    ++frames;
    const size_t now = Billboards(kPuffLayer).size();
    // A frame of 16.7 ms holds 1.39 intervals of 12 ms, hence one or two puffs. The subtraction is
    // unsigned, so a falling count would wrap to a huge number and break the upper bound.
    EXPECT_GE(now - made, 1u) << frames;
    EXPECT_LE(now - made, 2u) << frames;
    made = now;
  }
  // 36 frames of 1/60 s make the emitter's run of 0.6 s.
  EXPECT_EQ(frames, 36);
  EXPECT_EQ(made, 50u);  // trunc(0.6 / 0.012), all alive: a puff lives 0.7 s at least
  for (CBillboard* puff : Billboards(kPuffLayer)) {
    EXPECT_TRUE(puff->depthTest);
    EXPECT_EQ(puff->desc.position.y, 2.0f);
    EXPECT_LE(HorizontalDistance(puff->desc.position, centre), 2.0f + 1e-5f);
  }
}

TEST_F(FxSmoke, ALongFrameEmitsEveryBatchAtTheEndOfTheRunSlowBrakedAndLifted) {
  constexpr float kScale = 4.0f;
  new CSmoke(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kScale, 0x80FFFFFF, nullptr, 0.012, 1.0f, 0.0f);
  RunFrames(1, 0.0);
  RunFrames(2, 0.25);
  const size_t early = Billboards(kPuffLayer).size();
  // 0.5 / 0.012 is 41.67, truncated to 41.
  EXPECT_EQ(early, 41u);
  RunFrames(1, 0.25);  // 0.75 s: p is 1 for the 21 puffs of this frame, and the emitter ends
  EXPECT_TRUE(ListedEffects<CSmoke>().empty());
  const std::vector<CBillboard*> puffs = Billboards(kPuffLayer);
  // 0.75 / 0.012 is 62.5. The last frame thus emits for its whole length, past the 0.6 s at which
  // the run ends, while the progress stays at 1.
  ASSERT_EQ(puffs.size(), 62u);
  for (size_t i = early; i < puffs.size(); ++i) {
    const CBillboard& puff = *puffs[i];
    // At the end of the run the start speed has dropped to 0.3 of the scale, 1.2 here, and the
    // braking and lift have each grown to a quarter of it, 1.0.
    EXPECT_NEAR(Length3(puff.positionTrack.a), 0.3f * kScale, 1e-5f);
    EXPECT_NEAR(std::hypot(puff.positionTrack.b[0], puff.positionTrack.b[2]), 0.25f * kScale, 1e-5f);
    EXPECT_FLOAT_EQ(puff.positionTrack.b[1], 0.25f * kScale);
    // The ring of start points has reached its full radius, the scale.
    EXPECT_NEAR(HorizontalDistance(puff.desc.position, D3DXVECTOR3(0.0f, 0.0f, 0.0f)), kScale, 1e-5f);
  }
}

TEST_F(FxSmoke, TheFirstPuffLeavesAtTheFullScaleFromTheCentre) {
  constexpr float kScale = 3.0f;
  new CSmoke(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kScale, 0x80FFFFFF, nullptr, 0.012, 1.0f, 0.0f);
  RunFrames(1, 0.0);
  // A step of exactly one interval crosses one boundary, at 0.012 / 0.6 = 0.02 of the run.
  RunFrames(1, 0.012);
  const std::vector<CBillboard*> puffs = Billboards(kPuffLayer);
  ASSERT_EQ(puffs.size(), 1u);
  // p = 0.02: nearly the whole outward speed, nearly no braking or lift.
  EXPECT_NEAR(Length3(puffs[0]->positionTrack.a), kScale, 0.01f);
  // A lift growing linearly to 0.25 * 3 would already be 0.015 here, so the bound needs a curve
  // that starts very flat.
  EXPECT_LT(puffs[0]->positionTrack.b[1], 1e-6f);
}

TEST_F(FxSmoke, AShortEmitterStartsAThirdOfTheWayOutAndAnIntervalOfZeroEmitsNothing) {
  constexpr float kScale = 3.0f;
  // The two emitters sit at different heights, so a puff's start height tells which one made it.
  SpawnShortSmokeEmitter(D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0xA0C8C8C8, kScale);
  new CSmoke(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kScale, 0x80FFFFFF, nullptr, 0.0, 1.0f, 0.0f);
  RunFrames(1, 0.0);
  RunFrames(1, kFrame);
  ASSERT_FALSE(Billboards(kPuffLayer).empty());
  for (CBillboard* puff : Billboards(kPuffLayer)) {
    // The short emitter begins at 0.2 s of its 0.6 s, so even its first puffs start at least a
    // third of the scale out.
    EXPECT_GE(HorizontalDistance(puff->desc.position, D3DXVECTOR3(0.0f, 1.0f, 0.0f)), kScale / 3.0f);
  }
  // With the frame above this makes 24 frames, 0.4 s, which takes the short emitter from 0.2 s to
  // its end. The other one started at 0 and needs 12 more.
  RunFrames(23, kFrame);  // the short one ends at 0.6 s of its own time
  EXPECT_EQ(ListedEffects<CSmoke>().size(), 1u);
  RunFrames(12, kFrame);
  EXPECT_TRUE(ListedEffects<CSmoke>().empty());
  // Puffs live longer than the time run here, so none has gone, and a height of 1 throughout shows
  // that the emitter with the zero interval made nothing.
  for (CBillboard* puff : Billboards(kPuffLayer)) EXPECT_EQ(puff->desc.position.y, 1.0f);
}

TEST_F(FxSmoke, SmokeEmitterRaisesItselfByAQuarterOfTheScaleAndSkipsTheStartElapsed) {
  const D3DXVECTOR3 velocity(2.0f, 0.0f, 0.0f);
  ASSERT_TRUE(SpawnSmokeEmitter(D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0xA0F0F0F0, 4.0f, &velocity, 0.4));
  const std::vector<CSmoke*> smoke = ListedEffects<CSmoke>();
  ASSERT_EQ(smoke.size(), 1u);
  // The y of 1 is raised by 4 / 4 to 2; x and z stay as given.
  EXPECT_EQ(smoke[0]->position, D3DXVECTOR3(1.0f, 2.0f, 1.0f));
  EXPECT_DOUBLE_EQ(smoke[0]->elapsed, 0.4);
  EXPECT_DOUBLE_EQ(smoke[0]->emit_interval, 0.015);
  EXPECT_TRUE(smoke[0]->has_velocity);
  EXPECT_EQ(smoke[0]->velocity, velocity);
}

// Each puff draws the angle, two size factors, the opacity, the lifetime and the darkening, in
// that order; a frame of two ticks draws two such sets.
TEST(FxSmokeRandomOrder, PuffsDrawAngleSizesOpacityLifetimeDarkening) {
  constexpr float kScale = 2.0f;
  constexpr uint32_t kColor = 0xC8F0A050;
  // The zero step spends the silent first update, and the single step after it puts all its ticks
  // into one frame.
  const auto spawnAfter = [](double step) {
    return [step] {
      new CSmoke(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kScale, kColor, nullptr, 0.012, 1.0f, 0.0f);
      RunFrames(1, 0.0);
      RunFrames(1, step);
    };
  };
  const auto checkPuffs = [](double elapsed, size_t count) {
    return [elapsed, count](fx_test::random_order_t& reference, const fx_test::made_t& made) {
      ASSERT_EQ(made.billboards.size(), count);
      // Progress follows the frame's elapsed time and not the moment of each tick, so both puffs
      // of the two-tick case use the same ring radius.
      const double p = elapsed / 0.6;
      const auto ring = static_cast<float>(kScale * p);
      for (const CBillboard* puff : made.billboards) {
        const float angle = kFullTurn * reference.Uniform();
        EXPECT_NEAR(puff->desc.position.x, std::cos(angle) * ring, 1e-6f);
        EXPECT_NEAR(puff->desc.position.z, std::sin(angle) * ring, 1e-6f);
        // The base is 1.2 times the scale plus a quarter of the ring's radius; after one tick the
        // radius is 0.04 and the base 2.4 + 0.01 = 2.41, before the first random factor of 0.6 to
        // 1.
        const float size = (1.2f * kScale + 0.25f * ring) * (0.6f + 0.4f * reference.Uniform());
        EXPECT_FLOAT_EQ(puff->desc.width, (0.2f + 0.1f * reference.Uniform()) * size);
        // Alpha 0xC8 is 200, which the factor spreads from 160 to 240, within a byte.
        EXPECT_EQ(puff->desc.color >> 24, static_cast<uint32_t>(200.0f * (0.8f + 0.4f * reference.Uniform())));
        EXPECT_DOUBLE_EQ(puff->life, 0.7 + 0.2 * reference.Uniform());
        EXPECT_FLOAT_EQ(puff->colorTrack.a[0], (0.5f + 0.3f * reference.Uniform()) * (0xF0 / 255.0f));
        // The darkening touches the colour but not the alpha, which takes the given 200 without
        // the random opacity factor.
        EXPECT_FLOAT_EQ(puff->colorTrack.a[3], 200.0f / 255.0f);
      }
    };
  };
  // The steps truncate to 1, 2 and 0 intervals of 0.012 s; with no tick there must be neither a
  // puff nor a draw.
  const fx_test::random_order_case_t cases[] = {
      {"one tick", spawnAfter(0.012), checkPuffs(0.012, 1)},
      {"two ticks", spawnAfter(0.025), checkPuffs(0.025, 2)},
      {"no tick", spawnAfter(0.011), checkPuffs(0.011, 0)},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

TEST_F(FxSmoke, SmokeBallAlternatesItsGreysFromTheDarkerAndLivesOneOverItsSpeed) {
  // The collector gathers the layer's puffs while the frames run, so the count covers the whole
  // run.
  Collector<CSmokeBall> seen({kPuffLayer});
  new CSmokeBall(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.5);
  seen.Frames(1, 0.0);
  int frames = 0;
  while (!ListedEffects<CSmokeBall>().empty()) {
    ASSERT_LT(frames, 60);
    seen.Frames(1, kFrame);
    ++frames;
  }
  // At speed 1.5 the ball lives 1 / 1.5 s, which is 40 frames.
  EXPECT_EQ(frames, 40);  // 2/3 s
  const auto puffs = seen.Of<CBillboard>(kPuffLayer);
  // Puffs come in threes, one group per tick, and 0.667 s holds 50 ticks of 0.0133 s.
  ASSERT_EQ(puffs.size() % 3, 0u);
  EXPECT_EQ(puffs.size() / 3, 50u);  // every 0.02 / 1.5 s
  for (size_t i = 0; i < puffs.size(); ++i) {
    const uint32_t colour = puffs[i]->desc.color;
    // i / 3 is the tick's number: puffs 0 to 2 are dark, 3 to 5 light, and so on.
    EXPECT_EQ(colour & 0xFFFFFF, (i / 3) % 2 == 0 ? 0xB4B4B4u : 0xF0F0F0u) << i;
    EXPECT_GE(colour >> 24, 70u);
    EXPECT_LT(colour >> 24, 140u);
  }
}

}  // namespace
