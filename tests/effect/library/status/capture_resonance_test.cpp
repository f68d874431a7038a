// Capture rings, the resonance and the triple flash: the capture's colours by kind (the large
// ring at half alpha, the sparks at 60 % truncated), the rings per 0.1 s including the ending
// update, the resonance's palette steps and its seven-pulse cap in long frames, and the triple
// flash's six quads of constant size.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/lightning/lightning_run.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/status/capture_rings.h"
#include "effect/library/large_spells/resonance.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxCaptureResonance : public fx_test::SkillEffectTest {
 protected:
  // Carries the variant, which picks the capture's colours, and expects a null return even though
  // the effect has been started.
  void DispatchVariant(int32_t id, int32_t variant, float scale) {
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = scale;
    request.variant = variant;
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
  }
};

// Counts the primitives on a layer and leaves out billboards of other types.
size_t RingsOn(int layer) { return Billboards<CPrimitive>(layer).size(); }

TEST_F(FxCaptureResonance, CaptureColoursByKindHalveTheLargeRingAndFadeTheSparks) {
  // An alpha of 0x82 is 130: the large ring gets 65, or 0x41, and the sparks 78. Kinds 0, 8 and -3
  // share one grey, so kinds without a colour of their own fall back to it.
  const struct {
    int32_t kind;
    uint32_t ring;
    uint32_t largeRing;
    uint32_t sparkAlpha;
  } rows[] = {{2, 0x823C3CFA, 0x413C3CFA, 78}, {1, 0x6EFA5032, 0x37FA5032, 66},
              {7, 0x6E64A0DC, 0x3764A0DC, 66}, {0, 0x64787878, 0x32787878, 60},
              {8, 0x64787878, 0x32787878, 60}, {-3, 0x64787878, 0x32787878, 60}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    // Without the reset the rings and sparks of the previous row would be counted again.
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    DispatchVariant(604, row.kind, 2.0f);
    const std::vector<CHokaku*> rings = ListedEffects<CHokaku>();
    ASSERT_EQ(rings.size(), 2u);
    // The large ring is listed first. Its radius is 1.3 times the scale, and it spins against the
    // usual direction.
    EXPECT_EQ(rings[0]->colour, row.largeRing);
    EXPECT_EQ(rings[0]->radius, 2.6f);
    EXPECT_EQ(rings[0]->spin, -1.0f);
    EXPECT_EQ(rings[1]->colour, row.ring);
    EXPECT_EQ(rings[1]->radius, 2.0f);
    // Two waves of sixty sparks, each with its streak.
    const std::vector<CBillboard*> quads = Billboards(5);
    ASSERT_EQ(quads.size(), 240u);
    for (const CBillboard* quad : quads) EXPECT_EQ(quad->desc.color >> 24, row.sparkAlpha);
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef805", "ef70z2"}));
  }
}

TEST_F(FxCaptureResonance, CaptureRingPerTenthIncludingTheEndingUpdate) {
  {
    CHokaku rings(kAt, 0x64787878, 1.0f, 1.0, 2.0f);
    bool alive = true;
    double t = 0.0;
    // The frame limit ends the loop should the effect never finish; a life of 1 s needs about
    // sixty frames.
    for (int frame = 0; alive && frame < 200; ++frame) {
      t += 1.0 / 60.0;
      alive = UpdateAt(rings, t, 1.0 / 60.0);
    }
    EXPECT_FALSE(alive);
    // Ten rings in one second come out only if the update that returns false still makes the ring
    // due at 1.0 s.
    EXPECT_EQ(RingsOn(5), 10u);
  }
  effect_test::ResetEffectEngine();
  CHokaku rings(kAt, 0x64787878, -1.0f, 1.0, 2.0f);
  // One long frame crosses the ticks at 0.1, 0.2 and 0.3 s, so three rings are due at once.
  EXPECT_TRUE(UpdateAt(rings, 0.35, 0.35));
  const std::vector<CPrimitive*> made = Billboards<CPrimitive>(5);
  ASSERT_EQ(made.size(), 3u);
  for (const CPrimitive* ring : made) {
    EXPECT_EQ(ring->desc.position.y, kAt.y + 0.3f);
    // The rotation is the spin times the effect's elapsed time at this update, so the three rings
    // share -0.35 and not the angles of their own ticks. Each then turns a further 0.2 in the
    // direction of the spin.
    EXPECT_EQ(ring->desc.rotation, -0.35f);
    EXPECT_EQ(ring->rotationTrack.a[0], -0.35f - 0.2f);
  }
}

TEST_F(FxCaptureResonance, ResonanceStepsThroughThePaletteAndStopsAtSeven) {
  const struct {
    const char* name;
    // The steady row runs 40 frames, about 0.67 s. The long frames span more time than seven
    // pulses need, so they show that catching up stops at the cap.
    std::vector<double> frames;
  } rows[] = {{"steady", std::vector<double>(40, 1.0 / 60.0)}, {"one long frame", {5.0}}, {"two long frames", {0.2, 0.5}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    CResonance* resonance = new CResonance(kAt, 2.0f);
    double t = 0.0;
    bool alive = true;
    for (double dt : row.frames) {
      // The effect is not updated again once an update has returned false.
      if (!alive) break;
      t += dt;
      alive = UpdateAt(*resonance, t, dt);
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(resonance->tick, kResonancePulses);
    const std::vector<CPrimitive*> rings = Billboards<CPrimitive>(5);
    ASSERT_EQ(rings.size(), 7u);
    const std::vector<CEffectModel*> tubes = ListedEffects<CEffectModel>();
    ASSERT_EQ(tubes.size(), 7u);
    // Rings and tubes are paired by index, one of each per pulse.
    for (int k = 0; k < kResonancePulses; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(rings[k]->desc.color, ResonanceColour(k));
      // A ring fades towards the colour of the next pulse; the last one heads for colour 7, which
      // equals colour 0.
      const uint32_t next = ResonanceColour(k + 1);
      EXPECT_EQ(rings[k]->colorTrack.a[0], static_cast<float>((next >> 16) & 0xFF) / 255.0f);
      // The tube is built, so the ring fades towards the tube's alpha.
      EXPECT_EQ(rings[k]->colorTrack.a[3], 200.0f / 255.0f * 0.625f);
      // 0x7D is 125, which is 200 * 0.625, the same alpha the ring fades to.
      EXPECT_EQ(tubes[k]->start.colourB >> 24, 0x7Du);
      EXPECT_EQ(tubes[k]->start.colourB & 0xFFFFFFu, ResonanceColour(k) & 0xFFFFFFu);
      EXPECT_EQ(tubes[k]->start.colourA >> 24, 0u);
    }
    EXPECT_EQ(ResonanceColour(7), ResonanceColour(0));
    // The test made this object itself and drove it by hand, so it deletes it before the next row
    // resets the engine.
    delete resonance;
  }
}

TEST_F(FxCaptureResonance, TripleFlashMakesSixQuadsThatDoNotGrow) {
  Dispatch(581, kAt, 3.0f);
  const std::vector<CBillboard*> quads = Billboards(5);
  ASSERT_EQ(quads.size(), 6u);
  for (const CBillboard* quad : quads) {
    EXPECT_EQ(quad->desc.width, 3.0f);
    EXPECT_EQ(quad->desc.height, 3.0f);
    // With no size track set, the quads keep their starting size, which equals the scale of 3.
    EXPECT_TRUE(quad->sizeTrack.IsDefault());
    EXPECT_FALSE(quad->depthTest);
    EXPECT_EQ(quad->life, 0.13);
  }
}

TEST_F(FxCaptureResonance, ResonanceArmAddsItsGroundFlashesAndSounds) {
  fx_test::sound_log_t sounds;
  Dispatch(585, kAt, 2.0f);
  EXPECT_EQ(ListedEffects<CResonance>().size(), 1u);
  EXPECT_EQ(RingsOn(5), 2u);
  EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef109", "ef805", "se910", "se911", "ef060", "ef073"}));
}

TEST_F(FxCaptureResonance, ResonanceBurstPairStartsATenthLateAndThrowsLightning) {
  fx_test::sound_log_t sounds;
  Dispatch(586, kAt, 2.0f);
  // The two bursts play the same pair of sounds 0.15 s apart.
  EXPECT_EQ(sounds.calls, (std::vector<std::pair<std::string, double>>{
                              {"ef044", 0.1}, {"ef048", 0.1}, {"ef044", 0.25}, {"ef048", 0.25}}));
  const auto arcs = ListedEffects<CLightningRun>();
  ASSERT_EQ(arcs.size(), 60u);
  for (size_t i = 0; i < arcs.size(); ++i) {
    // Each arc waits up to 0.3 s after its burst's start less the lead of 0.1 s.
    const double floor = i < 30 ? 0.0 : 0.15;
    EXPECT_GE(-arcs[i]->elapsed, floor) << i;
    EXPECT_LT(-arcs[i]->elapsed, floor + 0.3) << i;
  }
  size_t flashes = 0;
  for (const CBillboard* quad : Billboards(5)) {
    // The flashes are told apart by a starting width of 0 and a life of 0.2 s. The count after the
    // loop keeps this filter from passing with nothing found.
    if (quad->desc.width != 0.0f || quad->life != 0.2) continue;
    ++flashes;
    EXPECT_FALSE(quad->depthTest);
  }
  EXPECT_EQ(flashes, 4u);
}

TEST_F(FxCaptureResonance, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterCaptureArms, arms));
  // The second registration runs on a table that already holds the capture arms.
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterResonanceArms, arms));
}

}  // namespace
