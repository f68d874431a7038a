// Energy bursts, blue slash flurries and the crushing strike: the sizes of a zero scale per id,
// the sparks that keep their size whatever the scale, the streaks' shapes, the flurry's delays and
// the strike's late dust rows.
#include "effect/library/bursts/energy_bursts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/library_arms.h"
#include "effect/library/rotating/rotate_hits.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxEnergyBursts : public effect_census::EffectLibraryTest {
 protected:
  void Dispatch(int32_t id, float scale) {
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = scale;
    DispatchEffect(&request, arms_);
  }
  // Registers the arms of the whole library, since the ids used here reach beyond the energy
  // bursts.
  void SetUp() override {
    EffectLibraryTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  CEffectArmTable arms_;
};

// Sorted in ascending order, so callers can take the largest from the back without relying on the
// order in which the effects were listed.
std::vector<float> ConcentrationSizes() {
  std::vector<float> sizes;
  for (const CConcentrate* lines : ListedEffects<CConcentrate>()) sizes.push_back(lines->lineLength);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// The energy burst's sparks: its only "ball_02" quads of their colour on layer 5.
std::vector<CBillboard*> EnergySparks() {
  std::vector<CBillboard*> sparks;
  for (CBillboard* particle : Billboards(5)) {
    if (particle->desc.color == 0xC8C85032u && particle->life == 0.4) sparks.push_back(particle);
  }
  return sparks;
}

TEST_F(FxEnergyBursts, AZeroScaleIsSevenOnlyForTheEnergyBursts) {
  struct row_t {
    int32_t id;
    // A scale replaced by 7 shows in the largest concentration: 49 is 7 times 7 and 63 is 9 times
    // 7. For 492 and 566 the zero must stay, and their lines collapse to length 0 yet are still
    // made.
    float largestConcentration;
  } rows[] = {{87, 49.0f}, {387, 63.0f}, {602, 63.0f}, {632, 63.0f}, {492, 0.0f}, {566, 0.0f}};
  for (const row_t& row : rows) {
    effect_test::ResetEffectEngine();
    Dispatch(row.id, 0.0f);
    const std::vector<float> sizes = ConcentrationSizes();
    ASSERT_FALSE(sizes.empty()) << row.id;
    EXPECT_EQ(sizes.back(), row.largestConcentration) << row.id;
  }
  effect_test::ResetEffectEngine();
  // Id 721 is judged by its rotating hit instead of its concentrations, and the hit must keep the
  // size 0.
  Dispatch(721, 0.0f);
  const std::vector<CRotateHit*> hits = ListedEffects<CRotateHit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->size, 0.0f);
}

TEST_F(FxEnergyBursts, SparkSizesDoNotFollowTheScale) {
  std::vector<float> widths[2];
  const float scales[2] = {1.0f, 10.0f};
  for (int n = 0; n < 2; ++n) {
    effect_test::ResetEffectEngine();
    // Both rounds start from the same seed and so draw the same numbers. Only then can the two
    // lists of widths be compared value by value, leaving the scale as the sole difference.
    velkor::seed_global_random_engine(effect_census::kSeed);
    PlayEnergyBurst(kAt, true, scales[n], false);
    for (const CBillboard* spark : EnergySparks()) {
      widths[n].push_back(spark->sizeTrack.a[0]);
      EXPECT_GE(spark->sizeTrack.a[0], 0.15f);
      EXPECT_LE(spark->sizeTrack.a[0], 1.2f);
      // The negated elapsed time is the spark's delay, which must lie between 0 and 0.2 s.
      EXPECT_LE(-spark->elapsed, 0.2);
      EXPECT_GE(-spark->elapsed, 0.0);
    }
  }
  EXPECT_EQ(widths[0].size(), 64u);
  EXPECT_EQ(widths[0], widths[1]);
}

TEST_F(FxEnergyBursts, StreaksShootSidewaysOrUpright) {
  for (bool upright : {false, true}) {
    effect_test::ResetEffectEngine();
    PlayEnergyBurst(kAt, false, 2.0f, upright);
    std::vector<CBillboard*> streaks;
    for (CBillboard* particle : Billboards(5)) {
      // The fixed rotation of -0.1 marks the streaks among the quads of layer 5. The exact
      // comparison works because the value is set and not computed from a draw.
      if (particle->desc.rotation == -0.1f) streaks.push_back(particle);
    }
    ASSERT_EQ(streaks.size(), 3u) << upright;
    for (const CBillboard* streak : streaks) {
      // Turning the burst upright swaps the roles of width and height. Across its direction a
      // streak keeps a thickness of 0.75, while the size track holds 15 along it and 0 across, all
      // at scale 2.
      const float across = upright ? streak->desc.width : streak->desc.height;
      const float along = upright ? streak->sizeTrack.a[1] : streak->sizeTrack.a[0];
      EXPECT_EQ(across, 0.75f);
      EXPECT_EQ(along, 15.0f);
      EXPECT_EQ(upright ? streak->sizeTrack.a[0] : streak->sizeTrack.a[1], 0.0f);
    }
  }
}

TEST_F(FxEnergyBursts, FlurryStartsEightBurstsATenthApartWithOneSound) {
  fx_test::sound_log_t sounds;
  PlayBlueSlashFlurry(kAt, true, 2.0f);
  std::vector<double> delays;
  for (const CConcentrate* lines : ListedEffects<CConcentrate>()) delays.push_back(-lines->elapsed);
  std::sort(delays.begin(), delays.end());
  ASSERT_EQ(delays.size(), 16u);
  // Each burst makes two concentrations, so after sorting the delays come in pairs: the integer
  // division i / 2 gives 0, 0, 0.1, 0.1 and so on up to 0.7.
  for (size_t i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(delays[i], 0.1 * static_cast<double>(i / 2));
  // The whole list is compared, so a later burst that played a sound of its own would add a name
  // and fail.
  EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef026", "ef300"}));
  size_t sparks = 0;
  for (const CBillboard* particle : Billboards(5)) {
    if (particle->desc.color != 0xF03232C8u) continue;
    ++sparks;
    EXPECT_EQ(particle->positionTrack.a[2], kAt.z);  // in the x-y plane
  }
  // Over eight bursts this comes to 16 sparks each.
  EXPECT_EQ(sparks, 128u);
}

TEST_F(FxEnergyBursts, CrushStrikeLaysItsDustRowsAfterTheSlash) {
  fx_test::sound_log_t sounds;
  PlayCrushStrike(kAt, 10.0f);
  std::vector<double> rowDelays;
  for (const CBillboard* particle : Billboards(5)) {
    // The pivot at 1 tells the dust quads from the rest of the layer.
    if (particle->desc.pivotY != 1.0f) continue;
    // The place along the row is worked back from the quad's z, in units of half the scale of 10.
    // A quad 5 units beyond the point has r = 1 and starts at 0.22 s, so the dust runs outwards
    // instead of appearing all at once.
    const float r = (particle->desc.position.z - kAt.z) / 5.0f;
    EXPECT_NEAR(particle->elapsed, -(0.2 + 0.02 * r), 1e-6);
    rowDelays.push_back(-particle->elapsed);
  }
  EXPECT_EQ(rowDelays.size(), 9u);
  const std::vector<CRotateHit*> hits = ListedEffects<CRotateHit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->elapsed, -0.2);
  std::vector<std::string> late;
  for (const auto& call : sounds.calls) {
    // Keeps just the sounds given a delay of exactly 0.2 s, the same delay as the rotating hit, in
    // the order they were played.
    if (call.second == 0.2) late.push_back(call.first);
  }
  EXPECT_EQ(late, (std::vector<std::string>{"ef060", "ef061", "ef073", "ef810"}));
}

}  // namespace
