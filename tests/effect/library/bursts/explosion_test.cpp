// Explosions: a zero duration, the run and sizes of SpawnExplosion by scale, fireballs on the
// ring of the frame's start in a long frame, and the fireballs' opacity, masks and depth.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::Collector;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

constexpr int kFireballLayer = 5;
const D3DXVECTOR3 kCentre(1.0f, 0.5f, -2.0f);

// Leaves out y, because the fireballs' ring lies flat and its radius is measured in the x-z plane.
float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

using FxExplode = EffectLibraryTest;

TEST_F(FxExplode, ZeroDurationEndsOnItsFirstUpdateWithoutFireballs) {
  // The seventh argument is the duration. With 0.0 there is no span over which the ring could
  // grow, so the effect has to end without emitting.
  new CExplode(kCentre, 5.0f, false, 0xC8C85032, kEffectAllGroups, false, 0.0, 4.0f, 0.0f);
  RunFrames(1, 0.0);
  EXPECT_TRUE(ListedEffects<CExplode>().empty());
  EXPECT_TRUE(Billboards(kFireballLayer).empty());
}

TEST_F(FxExplode, SpawnExplosionSizesItsPartsByScale) {
  const struct {
    float scale;
    double duration;
    float fireball;
  } cases[] = {{10.0f, 0.8, 6.5f}, {2.0f, 0.2, 3.8f}, {5.0f, 0.5, 3.8f}, {8.0f, 0.8, 5.6f}};
  // The durations are a tenth of the scale up to a limit of 0.8 s: scale 2 gives 0.2 and scale 10
  // gives 0.8, not 1.0. Scales 2 and 5 share one fireball size, so that size is not simply
  // proportional to the scale.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    effect_test::ResetEffectEngine();
    SpawnExplosion(kCentre, 0xC8C85032, c.scale);
    const std::vector<CExplode*> explode = ListedEffects<CExplode>();
    ASSERT_EQ(explode.size(), 1u);
    EXPECT_DOUBLE_EQ(explode[0]->duration, c.duration);
    EXPECT_FLOAT_EQ(explode[0]->fireball_size, c.fireball);
    EXPECT_EQ(explode[0]->end_radius, c.scale);
    EXPECT_FALSE(explode[0]->spherical);
    EXPECT_FALSE(explode[0]->fireball_depth);
    const std::vector<CSmoke*> smoke = ListedEffects<CSmoke>();
    ASSERT_EQ(smoke.size(), 2u);
    for (const CSmoke* each : smoke) {
      // Both smokes start 0.2 s into their run. At scale 10 each has the scale 12 and sits 1.25
      // above the centre.
      EXPECT_DOUBLE_EQ(each->elapsed, 0.2);
      EXPECT_FLOAT_EQ(each->scale, 1.2f * c.scale);
      EXPECT_FLOAT_EQ(each->position.y, kCentre.y + 0.125f * c.scale);
    }
  }
}

TEST_F(FxExplode, ScaleTenLastsEightTenthsMakingAtMostThirtyTwoFireballs) {
  // The collector keeps what it has seen on the layer from frame to frame, so the explosion's
  // count and its fireballs can still be read once the explosion has left the list.
  Collector<CExplode> seen({kFireballLayer});
  SpawnExplosion(kCentre, 0xC8C85032, 10.0f);
  // This frame of zero length gives the explosion its first update and is left out of the count,
  // so 48 frames of 1/60 s make up exactly 0.8 s.
  seen.Frames(1, 0.0);
  int frames = 0;
  while (!ListedEffects<CExplode>().empty()) {
    // Stops the loop after 2 s of frames if the explosion never ends.
    ASSERT_LT(frames, 120);
    seen.Frames(1, 1.0 / 60.0);
    ++frames;
  }
  EXPECT_EQ(frames, 48);
  ASSERT_EQ(seen.effects.size(), 1u);
  EXPECT_EQ(seen.effects[0]->fireball_count, 32u);
  const std::vector<CBillboard*> fireballs = seen.Of<CBillboard>(kFireballLayer);
  EXPECT_EQ(fireballs.size(), 32u);
  for (const CBillboard* fireball : fireballs) {
    EXPECT_LE(HorizontalDistance(fireball->desc.position, kCentre), 1.2f * 10.0f);
    EXPECT_FLOAT_EQ(fireball->desc.position.y, kCentre.y);
  }
}

TEST_F(FxExplode, ALongFramePlacesEachGroupOnTheRingOfItsOwnTick) {
  new CExplode(kCentre, 8.0f, false, 0xC8C85032, kEffectAllGroups, true, 0.8, 4.0f, 0.0f);
  RunFrames(1, 0.0);
  // A single frame of 0.35 s covers three ticks of 0.1 s with four fireballs each, hence 12.
  RunFrames(1, 0.35);
  const std::vector<CBillboard*> fireballs = Billboards(kFireballLayer);
  ASSERT_EQ(fireballs.size(), 12u);
  for (size_t i = 0; i < fireballs.size(); ++i) {
    // The integer division i / 4 gives the tick of a fireball, so the rings have radius 0, 1 and
    // 2. Placing all three groups at the radius of the frame's end would fail; the third, for
    // example, must lie 1.6 to 2.4 from the centre.
    const float ring = 8.0f * static_cast<float>(i / 4) * 0.1f / 0.8f;  // q of the frame's start + j T
    const float distance = HorizontalDistance(fireballs[i]->desc.position, kCentre);
    EXPECT_GE(distance, 0.8f * ring - 1e-5f) << i;
    EXPECT_LE(distance, 1.2f * ring + 1e-5f) << i;
    EXPECT_TRUE(fireballs[i]->depthTest);
  }
}

TEST_F(FxExplode, FireballsAreHiddenUntilTheirFirstUpdateAndAtMost78PercentOpaque) {
  constexpr uint32_t kMask = 0x5;
  auto* explode = new CExplode(kCentre, 3.0f, true, 0xC8C85032, kMask, false, 0.5, 4.0f, 1.0f);
  EXPECT_DOUBLE_EQ(explode->emit_interval, 0.05);
  RunFrames(1, 0.0);
  RunFrames(1, 0.25);  // five ticks; the fireballs' batcher first updates them next frame
  const std::vector<CBillboard*> fireballs = Billboards(kFireballLayer);
  ASSERT_EQ(fireballs.size(), 20u);
  for (const CBillboard* fireball : fireballs) {
    const uint32_t opacity = fireball->desc.color >> 24;
    // The colour's alpha 0xC8 is 200, and a fireball gets 100 to 199 parts of 255 of it. In whole
    // numbers that is 78 to 156.
    EXPECT_GE(opacity, 200u * 100 / 255);
    EXPECT_LE(opacity, 200u * 199 / 255);
    // The drawn colour stays transparent until the first update, while desc already holds the
    // final one. Otherwise a new fireball would show at full opacity for a frame.
    EXPECT_EQ(fireball->color >> 24, 0u);
    EXPECT_EQ(fireball->desc.color & 0xFFFFFF, 0xC85032u);
    EXPECT_EQ(fireball->updateMask, kMask);
    EXPECT_EQ(fireball->drawMask, kMask);
    EXPECT_FALSE(fireball->depthTest);
    EXPECT_GE(fireball->life, 0.6);
    EXPECT_LE(fireball->life, 0.9);
  }
}

}  // namespace
