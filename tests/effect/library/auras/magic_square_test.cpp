// Magic squares, skill auras and ground rings: the rings laid over a square's duration and their
// turn, the aura's pulses, sparks and end, its colour's ignored alpha, and the ground ring.
#include <gtest/gtest.h>

#include "effect/billboard/primitive.h"
#include "effect/library/auras/magic_square.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::Collector;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

constexpr int kGroundLayer = 5;
constexpr double kFrame = 1.0 / 60.0;
const D3DXVECTOR3 kCentre(0.0f, 1.0f, 0.0f);

using FxMagic = EffectLibraryTest;

// A ring is laid at each tenth of a second from 0.1 to 0.9, and none at 1.0, where the square
// ends: nine rings in 60 frames. The collector holds on to the rings, so they can be examined
// after the square has gone.
TEST_F(FxMagic, SquareOfOneSecondLaysNineTurnedRingsAndEndsBeforeATenth) {
  Collector<CMagicSquare> seen({kGroundLayer});
  new CMagicSquare(kCentre, 0x506464C8, -1.0f, 1.0, 2.0f);
  seen.Frames(1, 0.0);
  int frames = 0;
  double previous = 0.0;
  while (!ListedEffects<CMagicSquare>().empty()) {
    ASSERT_LT(frames, 120);
    // Marks where this frame's new rings begin, so that they are compared with the time at which
    // they were made. For a ring made in the frame that starts at 0.1 s, the turn must exceed 0.1.
    const size_t before = seen.particles.size();
    previous = frames * kFrame;
    seen.Frames(1, kFrame);
    ++frames;
    for (size_t i = before; i < seen.particles.size(); ++i) {
      const auto* ring = dynamic_cast<const CPrimitive*>(seen.particles[i].get());
      ASSERT_NE(ring, nullptr);
      // Turned by the square's time at its making: -e, turning on by -0.2 over its life.
      EXPECT_GT(-ring->desc.rotation, previous);
      EXPECT_FLOAT_EQ(ring->rotationTrack.a[0], ring->desc.rotation - 0.2f);
    }
  }
  EXPECT_EQ(frames, 60);
  const std::vector<CPrimitive*> rings = seen.Of<CPrimitive>(kGroundLayer);
  ASSERT_EQ(rings.size(), 9u);
  for (const CPrimitive* ring : rings) {
    EXPECT_FALSE(ring->alignToAxis);
    EXPECT_EQ(ring->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    // The rings float 0.3 above the centre's height of 1.
    EXPECT_FLOAT_EQ(ring->desc.position.y, 1.3f);
    EXPECT_EQ(ring->desc.width, 2.0f);
    EXPECT_EQ(ring->desc.color, 0x506464C8u);
    EXPECT_DOUBLE_EQ(ring->life, 0.5);
    EXPECT_TRUE(ring->depthTest);
  }
}

TEST_F(FxMagic, SquareKeptAliveRunsPastItsDurationUntilToldToFinish) {
  auto* square = new CMagicSquare(kCentre, 0x286464C8, 1.0f, 0.25, 1.0f);
  square->SetAlive(1);
  RunFrames(1, 0.0);
  // Four steps of 0.125 s reach 0.5 s, twice the square's duration, and it is still listed. After
  // SetAlive(0) a single update ends it, because its time has already run out.
  RunFrames(4, 0.125);
  ASSERT_EQ(ListedEffects<CMagicSquare>().size(), 1u);
  square->SetAlive(0);
  RunFrames(1, 0.125);
  EXPECT_TRUE(ListedEffects<CMagicSquare>().empty());
}

TEST_F(FxMagic, SkillAuraPulsesFourTimesAndEndsWithTheFourth) {
  Collector<CEffectModel> seen({kGroundLayer});
  auto* aura = new CSkill(kCentre, 0xC8C85032, 1.2, 3.0f, 12.0f);
  // The aura is read after it has ended, so this flag keeps the engine from deleting it when it
  // leaves the list. The test then owns it and deletes it at the end.
  aura->flags |= kEffectKeepOnFinish;
  seen.Frames(1, 0.0);
  int frames = 0;
  while (aura->flags & kEffectListed) {
    ASSERT_LT(frames, 60);
    seen.Frames(1, kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 21);  // the fourth 1/12 s boundary falls just after 20 frames of 1/60 s
  EXPECT_EQ(aura->pulse_count, 4u);
  size_t sparks = 0;
  size_t circles = 0;
  for (const CPrimitive* quad : seen.Of<CPrimitive>(kGroundLayer)) {
    // Sparks and pulse circles share a layer, a class and a colour; turning to the camera around
    // an axis is what tells them apart.
    if (quad->faceCameraAroundAxis) {
      ++sparks;
      EXPECT_TRUE(quad->alignToAxis);
      EXPECT_EQ(quad->desc.color, 0x78C85032u);
      EXPECT_GT(quad->axis.y, 0.0f);
    } else {
      ++circles;
      EXPECT_EQ(quad->desc.color, 0x78C85032u);
    }
  }
  // A boundary each frame, but twice e - dt rounds below the e before: 21 frames, 19 ticks.
  EXPECT_EQ(sparks, 19u);
  EXPECT_EQ(circles, 4u);
  EXPECT_TRUE(seen.effects.empty());  // no device: the cylinders' meshes cannot be built
  delete aura;
}

using FxMagicDevice = effect_census::EffectLibraryDeviceTest;

// Needs a device because the cylinders are built from meshes. The 25 frames reach about 0.42 s,
// past the fourth pulse at 1/3 s. The collector is given no layers, as only the models are
// examined.
TEST_F(FxMagicDevice, EachPulseSpreadsACylinderFadingFromItsFootToItsRim) {
  Collector<CEffectModel> seen({});
  new CSkill(kCentre, 0xC8C85032, 1.2, 3.0f, 12.0f);
  seen.Frames(1, 0.0);
  seen.Frames(25, kFrame);
  ASSERT_EQ(seen.effects.size(), 4u);
  for (const auto& model : seen.effects) {
    EXPECT_EQ(model->start.colourA, 0x00C85032u);
    EXPECT_EQ(model->start.colourB, 0x64C85032u);
    EXPECT_FLOAT_EQ(model->start.scale.x, 0.7f * 3.0f);
    EXPECT_FLOAT_EQ(model->start.scale.y, 12.0f);
    EXPECT_FLOAT_EQ(model->start.position.y, kCentre.y + 0.3f);
    EXPECT_FLOAT_EQ(model->start.window[2], 3.0f);
    // The track's 3.0 and 0.0 stand against starting scales of 2.1 and 12.0, so the cylinder
    // widens while it sinks flat.
    EXPECT_FLOAT_EQ(model->scaleTrack.p[0], 3.0f);
    EXPECT_FLOAT_EQ(model->scaleTrack.p[1], 0.0f);
    EXPECT_FLOAT_EQ(model->angleTrack.p[0], model->start.angle + 3.1415927f / 20.0f);
    EXPECT_DOUBLE_EQ(model->lifetime, 0.25);
  }
}

TEST_F(FxMagic, SkillAuraIgnoresItsColoursAlphaAndEndsAfterSetAliveZero) {
  uint32_t sparkColours[2] = {};
  const uint32_t given[2] = {0xC8FFFFFF, 0x00FFFFFF};
  for (int i = 0; i < 2; ++i) {
    effect_test::ResetEffectEngine();
    new CSkill(kCentre, given[i], 1.0, 3.0f, 12.0f);
    RunFrames(1, 0.0);
    // At 0.05 s a spark is due but the first pulse at 1/12 s is not, so the first quad found is a
    // spark.
    RunFrames(1, 0.05);
    const std::vector<CPrimitive*> quads = Billboards<CPrimitive>(kGroundLayer);
    ASSERT_FALSE(quads.empty());
    sparkColours[i] = quads.front()->desc.color;
  }
  // Alphas of 0xC8 and 0x00 both come out as 0x78, so a caller cannot make the sparks fainter or
  // hide them through the colour's alpha.
  EXPECT_EQ(sparkColours[0], 0x78FFFFFFu);
  EXPECT_EQ(sparkColours[1], sparkColours[0]);

  // The aura from the loop's last pass is still listed, and an update of no length is enough to
  // end it.
  ListedEffects<CSkill>().front()->SetAlive(0);
  RunFrames(1, 0.0);
  EXPECT_TRUE(ListedEffects<CSkill>().empty());
}

TEST_F(FxMagic, GroundRingGrowsToItsEndSizeFadesAfterSeventyPercentAndRefusesABadLayer) {
  ASSERT_TRUE(SpawnGroundRing(kCentre, 1.0, 2.0f, 2.0f, 0xC0FFFFFF, 2, false));
  const std::vector<CPrimitive*> rings = Billboards<CPrimitive>(2);
  ASSERT_EQ(rings.size(), 1u);
  CPrimitive& ring = *rings[0];
  EXPECT_FALSE(ring.depthTest);
  EXPECT_FALSE(ring.alignToAxis);
  EXPECT_FLOAT_EQ(ring.sizeTrack.a[0], 2.0f);
  // The clock is set by hand and an update of zero length then recomputes size and colour for that
  // moment. Halfway through its life the ring is at full size with its alpha untouched.
  ring.elapsed = 0.5;
  ring.Update(0.0);
  EXPECT_EQ(ring.width, 2.0f);
  EXPECT_EQ(ring.color >> 24, 0xC0u);
  ring.elapsed = 0.85;
  ring.Update(0.0);
  // 0.85 is midway between the start of the fade at 0.7 and the end at 1.0, so half of 0xC0 is
  // left, within one step of rounding.
  EXPECT_NEAR(static_cast<double>(ring.color >> 24), 0xC0 / 2, 1.0);

  // An unusable layer is reported by a false result.
  EXPECT_FALSE(SpawnGroundRing(kCentre, 1.0, 1.0f, 2.0f, 0xFFFFFFFF, 40, true));
}

}  // namespace
