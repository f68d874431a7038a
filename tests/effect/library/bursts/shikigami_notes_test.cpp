// The short launches: the shikigami card's rise and the delayed combo burst, the music note's
// cell and place from its request, the tube burst's tubes, culling and swirl starts (and the
// tube whose mesh cannot be built), and the two light smokes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/library_arms.h"
#include "effect/library/bursts/shikigami_notes.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/bursts/tube_burst.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/model/mesh_device_test.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

const D3DXVECTOR3 kPoint(3.0f, 1.0f, -2.0f);

using FxShikigamiNotes = EffectLibraryTest;

// The float goes into the request through SEffectParam, the form in which the arms receive it;
// tests that have no use for it pass 0.
SEffectRequest RequestOf(int32_t id, float scale, float param1) {
  SEffectRequest request;
  request.id = id;
  request.position = kPoint;
  request.scale = scale;
  request.param1 = SEffectParam::FromFloat(param1);
  return request;
}

TEST_F(FxShikigamiNotes, ShikigamiRiseOvershootsThreefoldThenSettles) {
  // The middle of the climb, 2.1213, is 3 times the sine of 45 degrees, so the card slows towards
  // its peak. The fall starts gently too: halfway down it is at 2.5, where a straight line would
  // be at 2.0. From 0.6 s on the value stays at 1.
  const std::tuple<double, float> rise[] = {{0.0, 0.0f}, {0.15, 2.1213203f}, {0.3, 3.0f},
                                            {0.45, 2.5f}, {0.6, 1.0f},       {0.95, 1.0f}};
  for (const auto& [t, value] : rise) EXPECT_NEAR(EaseShikigamiRise(t), value, 1e-6f) << t;
}

TEST_F(FxShikigamiNotes, ShikigamiCardRisesAndTheBlueComboBurstsLater) {
  std::vector<std::tuple<std::string, double>> sounds;
  set_effect_sound_observer([&](const char* name, int, double delay) { sounds.emplace_back(name, delay); });
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request = RequestOf(718, 2.0f, 0.0f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  // The observer writes to the local vector, so it is removed as soon as the dispatch is over.
  set_effect_sound_observer({});
  EXPECT_EQ(sounds, (std::vector<std::tuple<std::string, double>>{{"ef082", 0.7}, {"ef109", 0.7}}));
  const std::vector<CPrimitive*> cards = Billboards<CPrimitive>(2);
  ASSERT_EQ(cards.size(), 1u);
  CPrimitive& card = *cards[0];
  EXPECT_TRUE(card.faceCameraAroundAxis);
  EXPECT_TRUE(card.alignToAxis);
  EXPECT_EQ(card.axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  // The heights are the rise times the scale of 2: the peak of 3 gives 6, and the settled 1 gives
  // 2. Setting elapsed and updating by 0 reads the track at an exact time, without rounding from
  // summed frames.
  for (const auto& [t, height] : {std::tuple{0.3, 6.0f}, std::tuple{0.6, 2.0f}, std::tuple{0.85, 2.0f}}) {
    card.elapsed = t;
    card.Update(0.0);
    EXPECT_NEAR(card.position.y, kPoint.y + height, 1e-5f) << t;
  }
  const std::vector<CCombo*> combos = ListedEffects<CCombo>();
  ASSERT_EQ(combos.size(), 2u);
  for (const CCombo* combo : combos) EXPECT_EQ(combo->elapsed, -0.7);
  // The combos start at 0.7 s sharp, together with the sounds. The motes may start later but not
  // earlier, so nothing of the burst shows before then.
  for (const CBillboard* mote : Billboards(5)) EXPECT_LE(mote->elapsed, -0.7);
  EXPECT_EQ(Billboards(5).size(), 30u);
}

TEST_F(FxShikigamiNotes, MusicNoteTakesTheWholeParamAsItsCellOrARandomOneOfTheFirstTwelve) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float param;
    // The fraction is cut off towards zero, so 5.7 gives cell 5 and -0.5 still gives cell 0. Whole
    // negatives, NaN and 3.0e9, which does not fit a 32-bit int, lead to a random cell; NaN and
    // 3.0e9 must be caught before the conversion, which is undefined for them.
    int cell;  // -1: any of 0 to 11
  } cases[] = {{5.7f, 5}, {0.0f, 0}, {-0.5f, 0}, {15.0f, 15}, {-1.0f, -1}, {-7.0f, -1}, {kNaN, -1}, {3.0e9f, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    // A random cell could fall in the allowed rows by luck, so those cases run 20 times; a fixed
    // cell needs one round.
    for (int round = 0; round < (c.cell < 0 ? 20 : 1); ++round) {
      effect_test::ResetEffectEngine();
      SEffectRequest request = RequestOf(616, 2.0f, c.param);
      EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
      const std::vector<CBillboard*> notes = Billboards(2);
      ASSERT_EQ(notes.size(), 1u);
      const CBillboard& note = *notes[0];
      // Turns the texture corner back into a cell of the four by four sheet: cell 5 has u and v at
      // 0.25, which gives column 1 and row 1.
      const int column = static_cast<int>(note.desc.uv[0] * 4.0f);
      const int row = static_cast<int>(note.desc.uv[1] * 4.0f);
      EXPECT_EQ(note.desc.uv[2] - note.desc.uv[0], 0.25f);
      EXPECT_EQ(note.desc.uv[3] - note.desc.uv[1], 0.25f);
      if (c.cell >= 0) {
        EXPECT_EQ(row * 4 + column, c.cell);
      } else {
        // Rows 0 to 2 hold the cells 0 to 11, so the last row is reached only by a parameter that
        // asks for it, such as 15.
        EXPECT_LE(row, 2);
      }
      // Within the half disc of radius 2 s on the -z side, one to two scales up.
      const D3DXVECTOR3 at = note.desc.position;
      EXPECT_LE(at.z, kPoint.z + 1e-5f);
      EXPECT_LE(std::hypot(at.x - kPoint.x, at.z - kPoint.z), 2.0f * 2.0f * 1.1f + 1e-4f);
      EXPECT_GE(at.y, kPoint.y + 2.0f - 1e-5f);
      EXPECT_LE(at.y, kPoint.y + 4.0f + 1e-5f);
      EXPECT_EQ(note.life, 0.8);
    }
  }
}

TEST_F(FxShikigamiNotes, TheLightSmokesShowAtOnceOrOnlyOverTheirLastFifthOfASecond) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest puff = RequestOf(2, 2.0f, 0.0f);
  EXPECT_EQ(DispatchEffect(&puff, arms), nullptr);
  ASSERT_EQ(Billboards(2).size(), 2u);
  for (const CBillboard* blob : Billboards(2)) {
    EXPECT_EQ(blob->elapsed, 0.0);
    EXPECT_EQ(blob->desc.color, 0xA0F0F0F0u);
  }
  effect_test::ResetEffectEngine();
  SEffectRequest emitter = RequestOf(3, 2.0f, 0.0f);
  EXPECT_EQ(DispatchEffect(&emitter, arms), nullptr);
  const std::vector<CSmoke*> smokes = ListedEffects<CSmoke>();
  ASSERT_EQ(smokes.size(), 1u);
  // The emitter enters its run 0.4 s in, unlike the puffs above, which start at 0.
  EXPECT_EQ(smokes[0]->elapsed, 0.4);
  EXPECT_EQ(smokes[0]->position, kPoint + D3DXVECTOR3(0.0f, 0.5f, 0.0f));
  EXPECT_EQ(smokes[0]->emit_interval, 0.015);
  EXPECT_FALSE(smokes[0]->has_velocity);
}

TEST_F(FxShikigamiNotes, ATubeWithoutItsMeshStaysUnseenUntilItsEnd) {
  // No device here: the mesh cannot be built.
  CEffectModel* tube = SpawnArcTube(kPoint, 0xFF5AC8FF, 1.0f, 8.0f, 1.0f, 5, 0.5, 0.3);
  ASSERT_NE(tube, nullptr);
  EXPECT_TRUE(tube->flags & kEffectListed);
  // The scale of zero keeps the tube out of sight, and since its scale track does not move, no
  // update can make it grow. It is still listed, so it ages and is removed like any other model.
  EXPECT_EQ(tube->scale, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(tube->texture, nullptr);
  EXPECT_FALSE(tube->scaleTrack.IsMoving());
  EXPECT_EQ(tube->elapsed, 0.0);
  // 40 frames are about 0.67 s, by which time the tube must have gone even though it never had a
  // mesh.
  effect_census::RunFrames(40, 1.0 / 60.0);
  EXPECT_TRUE(ListedEffects<CEffectModel>().empty());
}

// Provides the device the tubes need to build their meshes; without one they take the unseen form
// tested above.
class FxTubeBurstDevice : public effect_test::MeshDeviceTest {};

TEST_F(FxTubeBurstDevice, TubesOfLayerTwoShowBothFacesAndTheSwirlsFollowOneAnother) {
  std::vector<std::string> sounds;
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  LaunchTubeBurst(kPoint, 2.0f);
  set_effect_sound_observer({});
  EXPECT_EQ(sounds, std::vector<std::string>{"ef105"});
  const std::vector<CEffectModel*> tubes = ListedEffects<CEffectModel>();
  ASSERT_EQ(tubes.size(), 4u);
  for (const CEffectModel* tube : tubes) {
    SCOPED_TRACE(tube->layer);
    // Layer 2 draws without culling so that the inner side of the tube shows as well; the other
    // layer keeps culling on.
    EXPECT_EQ(tube->cull, tube->layer != 2);
    EXPECT_EQ(tube->start.colourA >> 24, 0u);
    // The slice count is read from the model itself, so it also shows that the mesh was built.
    EXPECT_EQ(tube->model.slices, 12u);
    EXPECT_EQ(tube->scaleTrack.motion, MotionHop3);
    EXPECT_EQ(tube->lifetime, 0.5);
  }
  size_t onLayerTwo = 0;
  for (const CEffectModel* tube : tubes) onLayerTwo += tube->layer == 2 ? 1 : 0;
  EXPECT_EQ(onLayerTwo, 2u);
  std::vector<double> swirlStarts;
  for (const CPrimitive* swirl : Billboards<CPrimitive>(5)) swirlStarts.push_back(-swirl->elapsed);
  ASSERT_EQ(swirlStarts.size(), 6u);
  // The starts are compared in list order, without sorting, so the swirls must also be made in the
  // order they appear: 0.25, 0.33 and so on up to 0.65 s.
  for (size_t i = 0; i < swirlStarts.size(); ++i) EXPECT_NEAR(swirlStarts[i], 0.25 + 0.08 * i, 1e-12);
  EXPECT_EQ(Billboards(5).size(), 6u + 12u);  // the swirls and the spray
}

}  // namespace
