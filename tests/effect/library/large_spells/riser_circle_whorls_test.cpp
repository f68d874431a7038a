// The riser circle, the fire rings and the wind whorls: the two whorl tracks at and around their
// turning point, the risers' count, colours, delays and rim pairs, the rings' radii and the
// turned middle ring, the whorls' pieces per step with and without a spread, and the ids through
// the registered arms with their sounds in order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/fire/fire.h"
#include "effect/library/library_arms.h"
#include "effect/library/large_spells/riser_circle.h"
#include "effect/library/wind/two_stage_tracks.h"
#include "effect/library/auras/upper.h"
#include "effect/library/wind/wind_whorls.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(2.0f, 1.0f, -3.0f);

using FxRiserCircle = effect_census::EffectLibraryTest;

// The track runs from start to target until T, which is the fraction times the life, and then from
// target to the final value until the end of the life. Half way through the second stage that
// gives 2 + 0.5 x (4 - 2) = 3.
TEST_F(FxRiserCircle, TwoStageTrackTurnsAtItsFractionAndHoldsWhenTheFinalValueIsTheTarget) {
  const float start[2] = {1.0f, 1.0f};
  const float target[2] = {2.0f, 2.0f};
  struct row_t {
    const char* name;
    double elapsed;
    float finalValue;
    float expected;
  };
  // Life 0.6, fraction 0.2: T = 0.12 in single precision.
  const float turn = 0.2f * 0.6f;
  // The rows with a final value of 2 equal the target, so their second stage has nowhere to go and
  // holds. The rows ending at 4 show the second stage moving.
  const row_t rows[] = {
      {"half way to T", turn / 2.0, 2.0f, 1.5f},
      {"at T the second stage starts from the target", turn, 4.0f, 2.0f},
      {"after T a final value equal to the target holds", 0.4, 2.0f, 2.0f},
      {"half way through the second stage", turn + (0.6 - turn) / 2.0, 4.0f, 3.0f},
      {"at the end", 0.6, 4.0f, 4.0f},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    // The extra parameters are packed as the fraction of the life at which the track turns,
    // followed by the final value.
    const float q[2] = {0.2f, row.finalValue};
    float out[2] = {};
    // Both components get the same numbers, so one expected value covers them and a component left
    // unwritten would show as 0.
    ASSERT_TRUE(TrackLerp2TwoStage(out, start, row.elapsed, 0.6, EaseLinear, target, q));
    EXPECT_FLOAT_EQ(out[0], row.expected);
    EXPECT_FLOAT_EQ(out[1], row.expected);
  }
  // The second stage at T uses the ease at 0: an ease that starts at 1 shows the final value.
  const float q[2] = {0.2f, 4.0f};
  float out[2] = {};
  // With an ease that is 1 throughout, the first stage would give the target, 2, and the second
  // gives the final value, 4. Getting 4 at exactly T proves that T belongs to the second stage.
  TrackLerp2TwoStage(out, start, turn, 0.6, [](double) { return 1.0f; }, target, q);
  EXPECT_EQ(out[0], 4.0f);
}

// The clamped track has no second stage, so its parameters hold just the fraction. It covers the
// whole way from start to target by T = 0.12 and stays there.
TEST_F(FxRiserCircle, ClampedTrackReachesItsTargetAtTheFractionAndHoldsIt) {
  const float start[1] = {-1.2566371f};
  const float target[1] = {-4.0840702f};
  const float q[1] = {0.2f};
  const double turn = 0.2f * 0.6f;
  float out[1] = {};
  ASSERT_TRUE(TrackLerp1Clamped(out, start, turn / 2.0, 0.6, EaseLinear, target, q));
  EXPECT_FLOAT_EQ(out[0], (start[0] + target[0]) / 2.0f);
  // The last value, 5.0, lies far beyond the life of 0.6, so the hold must not depend on the life.
  // Equality is exact because the target itself has to come out, not a rounded interpolation.
  for (double elapsed : {turn, 0.3, 0.6, 5.0}) {
    SCOPED_TRACE(elapsed);
    ASSERT_TRUE(TrackLerp1Clamped(out, start, elapsed, 0.6, EaseLinear, target, q));
    EXPECT_EQ(out[0], target[0]);
  }
}

// Each riser is sorted by its delay and its distance from the centre, since the list does not say
// whether it belongs to a spoke or to the rim. The total fits 51 rim pairs, delayed by 0.04 s
// times 0 to 50, plus 55 spoke risers.
TEST_F(FxRiserCircle, UpperCircleSends157RisersOutAlongSpokesAndAroundTheRim) {
  SpawnUpperCircle(kAt, 1.0f);
  const std::vector<CUpper*> risers = ListedEffects<CUpper>();
  ASSERT_EQ(risers.size(), 157u);
  size_t atCentre = 0;
  std::vector<CUpper*> lastPair;
  std::vector<CUpper*> firstRimPair;
  for (CUpper* riser : risers) {
    EXPECT_EQ(riser->scale, 1.0f);
    EXPECT_EQ(riser->rise, 1.0f);
    EXPECT_EQ(riser->layer_of_parts, 5);
    const D3DXVECTOR3 d = riser->position - kAt;
    // The distance is measured in the ground plane; height plays no part in it.
    const float r = std::sqrt(d.x * d.x + d.z * d.z);
    // An exact zero is enough here: the innermost riser of a spoke stands on the centre itself.
    // There is one for each of the five spokes.
    if (r == 0.0f) {
      ++atCentre;
      EXPECT_EQ(riser->color, 0xC8C83232u);
      EXPECT_EQ(riser->elapsed, 0.0);
    }
    // A negative elapsed time is a delay, so this picks the pair that starts last, after 2
    // seconds.
    if (riser->elapsed == -0.04 * 50) lastPair.push_back(riser);
    // The radius comes from sines and cosines and needs a tolerance, while the undelayed start is
    // exactly 0. The radius test keeps out the five centre risers, which also start at 0.
    if (riser->elapsed == 0.0 && std::fabs(r - 16.0f) < 1e-3f) firstRimPair.push_back(riser);
  }
  EXPECT_EQ(atCentre, 5u);
  ASSERT_EQ(lastPair.size(), 2u);
  ASSERT_EQ(firstRimPair.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lastPair[i]->color, 0xC832C832u);  // red 50, green 200
    EXPECT_EQ(firstRimPair[i]->color, 0xC8C83232u);
    // Once around: the last pair stands where the first did, one on each side of the centre.
    EXPECT_NEAR(lastPair[i]->position.x, firstRimPair[i]->position.x, 1e-4f);
    EXPECT_NEAR(lastPair[i]->position.z, firstRimPair[i]->position.z, 1e-4f);
  }
  // The two risers of a pair are mirrored through the centre, so their z values average to that of
  // kAt: here they add up to -6.
  EXPECT_NEAR(firstRimPair[0]->position.z + firstRimPair[1]->position.z, 2.0f * kAt.z, 1e-4f);
  // The outermost spoke risers start half a second late in the greenest spoke colour.
  size_t spokeEnds = 0;
  // The conditional covers the whole test on its left, so each riser adds 1 or 0. Green is 0x50 =
  // 80 at the spoke ends against 0x32 = 50 at the centre.
  for (CUpper* riser : risers) spokeEnds += riser->elapsed == -0.5 && riser->color == 0xC8C85032u ? 1 : 0;
  EXPECT_EQ(spokeEnds, 5u);
  // The circle itself: one flat "magic_00" quad of half-size 16 on layer 5.
  const std::vector<CPrimitive*> circles = Billboards<CPrimitive>(5);
  // The half-size of 16 equals the radius at which the rim risers stand, so the two have to change
  // together.
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0]->desc.width, 16.0f);
  EXPECT_EQ(circles[0]->desc.color, 0xC8C83232u);
  EXPECT_EQ(circles[0]->life, 2.5);
}

TEST_F(FxRiserCircle, FireRingsPlaceThreeRingsOfEightWithTheMiddleRingTurnedHalfAStep) {
  SpawnFireRings(kAt, 1.0f);
  // The flame spiral's fires come first; the rings' are the ones of 24 flames.
  std::vector<CFire*> fires;
  for (CFire* fire : ListedEffects<CFire>()) {
    // The spiral lists CFire effects as well. The flame count is what separates them, so this
    // filter breaks if the spiral's fires are ever given 24 flames too.
    if (fire->flame_max == 24) fires.push_back(fire);
  }
  ASSERT_EQ(fires.size(), 24u);
  int perRing[3] = {};
  bool sawTurnedFirst = false;
  for (const CFire* fire : fires) {
    const D3DXVECTOR3 d = fire->position - kAt;
    const float r = std::sqrt(d.x * d.x + d.z * d.z);
    // The ring number is recovered from the distance, as the rings lie 6 apart. Rounding absorbs
    // the small error of the sine and cosine, and the check below then holds the distance to its
    // ring.
    const int ring = static_cast<int>(std::lround(r / 6.0f));
    ASSERT_GE(ring, 1);
    ASSERT_LE(ring, 3);
    EXPECT_NEAR(r, 6.0f * ring, 1e-4f);
    ++perRing[ring - 1];
    // The rings start one after another from the inside outwards, at 1.35, 1.5 and 1.65 s.
    EXPECT_DOUBLE_EQ(fire->elapsed, -(1.2 + 0.15 * ring));
    EXPECT_EQ(fire->flame_max, 24);
    EXPECT_EQ(fire->smoke_scale, 2.4f);
    EXPECT_EQ(fire->wave_size, 3.0f);
    const float angle = std::atan2(d.z, d.x);
    // Eight fires stand 45 degrees apart, and 0.3927 is half of that, 22.5 degrees. One fire of
    // the middle ring at this angle is enough to show that the ring is turned.
    if (ring == 2 && std::fabs(angle - 0.392699093f) < 1e-5f) sawTurnedFirst = true;
    if (ring != 2) {
      // The remainder is the signed distance to the nearest multiple of 45 degrees. An ordinary
      // modulo would give almost a full step for an angle that rounding put just below a multiple.
      EXPECT_NEAR(std::remainder(angle, 0.785398185f), 0.0f, 1e-5f);
    }
  }
  EXPECT_EQ(perRing[0], 8);
  EXPECT_EQ(perRing[1], 8);
  EXPECT_EQ(perRing[2], 8);
  EXPECT_TRUE(sawTurnedFirst);
}

// A step makes a lead and a trail, plus a white whorl when the spread is not 0. Three steps
// therefore give 9 pieces with a spread and 6 without.
TEST_F(FxRiserCircle, WindWhorlMakesTwoOrThreePiecesPerStep) {
  struct row_t {
    const char* name;
    int steps;
    float spread;
    bool ground;
    size_t pieces;
  };
  const row_t rows[] = {
      {"three steps with a spread", 3, 3.2f, false, 9},
      {"no spread: no white whorl", 3, 0.0f, false, 6},
      {"no steps", 0, 3.2f, false, 0},
      {"on the ground", 3, 3.2f, true, 9},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    if (row.ground) {
      // The ground whorl takes no step count, so the row's value is not used on this path; its 9
      // pieces correspond to three steps.
      SpawnGroundWindWhorl(kAt, 1.0f, row.spread);
    } else {
      SpawnWindWhorl(kAt, 0xC8C85032, 1.0f, row.steps, row.spread);
    }
    const std::vector<CBillboard*> pieces = Billboards(5);
    ASSERT_EQ(pieces.size(), row.pieces);
    // The ground version is built from CPrimitive quads and the other from plain billboards, so
    // this count tells which of the two was made.
    EXPECT_EQ(Billboards<CPrimitive>(5).size(), row.ground ? row.pieces : 0u);
    for (const CBillboard* piece : pieces) EXPECT_FALSE(piece->depthTest);
  }
}

// Pieces are read by index and rely on the order of creation: three per step, so step 0 has 0 to 2
// and step 1 has 3 to 5. Step 1 is used because its delay is not 0.
TEST_F(FxRiserCircle, WindWhorlStepLeadsThenTrailsInAFainterCopyOfItsColour) {
  SpawnWindWhorl(kAt, 0xC8C86432, 1.5f, 2, 3.2f);
  const std::vector<CBillboard*> pieces = Billboards(5);
  ASSERT_EQ(pieces.size(), 6u);
  // Step 1 (0.05 s late): the lead, the trail 0.12 s after it and the white whorl.
  const CBillboard& lead = *pieces[3];
  const CBillboard& trail = *pieces[4];
  const CBillboard& white = *pieces[5];
  EXPECT_EQ(lead.desc.color, 0xC8C86432u);
  EXPECT_EQ(lead.desc.width, 1.5f);
  EXPECT_EQ(lead.desc.rotation, -1.2566371f);
  EXPECT_EQ(lead.elapsed, -0.05);
  EXPECT_EQ(lead.sizeTrack.a[0], 3.0f);
  EXPECT_EQ(lead.sizeTrack.b[1], 3.0f);
  EXPECT_EQ(trail.desc.color, 0x50C86432u);  // 200 x 0.4 = 80
  EXPECT_EQ(trail.desc.width, 3.0f);
  // The trail's delay is the step's 0.05 s plus its own 0.12 s. The sum may differ from 0.17 in
  // its last bits, hence the tolerant comparison.
  EXPECT_DOUBLE_EQ(trail.elapsed, -0.17);
  EXPECT_EQ(trail.sizeTrack.a[0], 4.8f);
  // The white whorl has the trail's fainter alpha, 80, whatever colour was asked for.
  EXPECT_EQ(white.desc.color, 0x50FFFFFFu);
  EXPECT_FLOAT_EQ(white.sizeTrack.a[0], 3.0f * 3.2f);
}

// Sounds are compared as whole lists, so a missing, extra or swapped name fails, and names that
// repeat must repeat as often as listed.
TEST_F(FxRiserCircle, ArmsSpawnTheirPiecesAndPlayTheirSoundsAfterwardsInOrder) {
  struct row_t {
    int32_t id;
    std::vector<std::string> sounds;
  };
  const row_t rows[] = {
      {423, {"ef064", "ef109", "ef802", "ef064", "ef109", "ef802", "ef104", "ef104"}},
      {441, {"sb021", "ef908", "ef909", "ef044"}},
      {442, {"sb022", "ef908", "ef909", "ef933", "ef044", "ef703"}},
      {443, {"sb021", "ef908", "ef909", "ef044"}},
      {680, {"ef063", "ef064", "ef704", "ef703", "ef077b", "ef078b", "ef929b", "ef082", "ef077", "ef147", "ef148",
             "ef077", "ef147", "ef148", "ef078b", "ef079"}},
  };
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    // The log must exist before the dispatch to catch its sounds. A new one for each row keeps the
    // lists from running together.
    fx_test::sound_log_t sounds;
    SEffectRequest request;
    request.id = row.id;
    request.position = kAt;
    request.scale = 1.0f;
    // These ids hand nothing back to the caller; what they make is found through the effect and
    // billboard lists.
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    EXPECT_EQ(sounds.Names(), row.sounds);
    if (row.id == 423) {
      EXPECT_EQ(ListedEffects<CUpper>().size(), 157u);
    }
    if (row.id == 680) {
      // The 24 fires of the rings are joined by 102 from the flame spiral, which the ring test
      // above filters out.
      EXPECT_EQ(ListedEffects<CFire>().size(), 24u + 102u);  // the rings and the spiral's pairs
    }
    if (row.id == 442) {
      ASSERT_EQ(ListedEffects<CConcentrate>().size(), 1u);
      EXPECT_EQ(ListedEffects<CConcentrate>()[0]->color, 0x78FFFFFFu);
      EXPECT_EQ(Billboards(5).size(), 2u + 15u);
    }
  }
}

}  // namespace
