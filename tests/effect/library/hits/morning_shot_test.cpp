// The frying pan and the small blue hits: landing and second burst in one long frame, the pan's
// fixed size, the heart's draws in order, the row of half flashes each asking for its sound and
// the blue spinning hit under the circle burst.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/hits/morning_shot.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/library/rotating/rotate_hits.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxMorningShot : public fx_test::SkillEffectTest {};

// The landing rings: "circle_11" of 0.4 s in the landing colour.
size_t LandingRings() {
  size_t count = 0;
  for (const CBillboard* ring : Billboards(5)) count += ring->life == 0.4 && ring->desc.color == 0x50644BC8 ? 1 : 0;
  return count;
}

TEST_F(FxMorningShot, OneFrameOverLandingAndSecondBurstPlaysBothAndEnds) {
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> updates;  // elapsed, dt
    std::vector<bool> alive;
  } rows[] = {
      {"one long frame", {{0.7, 0.7}}, {false}},
      {"landing, then the second burst", {{0.55, 0.55}, {0.63, 0.08}}, {true, false}},
      {"before landing", {{0.49, 0.49}}, {true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    CMorningShot* shot = new CMorningShot(kAt, 3.0f);
    for (size_t i = 0; i < row.updates.size(); ++i) {
      EXPECT_EQ(UpdateAt(*shot, row.updates[i].first, row.updates[i].second), row.alive[i]) << i;
    }
    const bool landed = row.updates.back().first >= 0.5;
    EXPECT_EQ(LandingRings(), landed ? 3u : 0u);
    EXPECT_EQ(sounds.Count("sb005"), landed ? 1u : 0u);
    EXPECT_EQ(sounds.calls.size(), landed ? 7u : 0u);
    delete shot;
  }
}

TEST_F(FxMorningShot, PanKeepsItsSizeWhateverTheRequestScale) {
  for (float scale : {0.5f, 1.0f, 12.0f}) {
    SCOPED_TRACE(scale);
    effect_test::ResetEffectEngine();
    Dispatch(95, kAt, scale);
    const std::vector<CMorningShot*> shots = ListedEffects<CMorningShot>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->size, 3.0f);
    const std::vector<CBillboard*> pans = Billboards(0);
    ASSERT_EQ(pans.size(), 1u);
    EXPECT_EQ(pans[0]->life, 0.5);
    EXPECT_EQ(pans[0]->desc.position.y, kAt.y + 40.0f);
    EXPECT_EQ(pans[0]->positionTrack.a[1], kAt.y);
  }
}

TEST_F(FxMorningShot, HeartDrawsItsWidthThenItsTurn) {
  fx_test::random_order_t reference;
  Dispatch(80, kAt, 2.0f);
  const float w = (0.4f + 0.2f * reference.Uniform()) * 2.0f;
  const float rotation = 0.4f * reference.Uniform() - 0.2f;
  const CBillboard* heart = nullptr;
  // The shine flash under it shares the colour but lives 0.5 s.
  for (const CBillboard* quad : Billboards(5)) heart = quad->life == 0.4 ? quad : heart;
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(heart->desc.width, w);
  EXPECT_EQ(heart->desc.rotation, rotation);
  EXPECT_FALSE(heart->depthTest);
  EXPECT_EQ(heart->sizeTrack.a[0], 3.0f * w);
  EXPECT_TRUE(reference.EngineMatchesReference());
}

TEST_F(FxMorningShot, BlueHitIdsMakeTheirFlashesSoundsAndSpinningHit) {
  const struct {
    int32_t id;
    size_t flashSounds;
    size_t rotateHits;
    size_t blows;
  } rows[] = {{430, 5, 1, 0}, {431, 1, 0, 0}, {432, 0, 1, 0}, {568, 0, 1, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    Dispatch(row.id, kAt, 4.0f);
    // Each flash asks for its sound; the repeat rule, not the launcher, keeps all but one silent.
    EXPECT_EQ(sounds.Count("ef014"), row.flashSounds);
    const std::vector<CRotateHit*> hits = ListedEffects<CRotateHit>();
    ASSERT_EQ(hits.size(), row.rotateHits);
    for (const CRotateHit* hit : hits) {
      EXPECT_EQ(hit->color, 0xC86464C8u);
      EXPECT_EQ(hit->size, 4.0f);
      EXPECT_EQ(hit->duration, 0.3);
    }
    EXPECT_EQ(sounds.Count("ef810") > 0, row.rotateHits > 0);
    const std::vector<CRotateBlow*> blows = ListedEffects<CRotateBlow>();
    ASSERT_EQ(blows.size(), row.blows);
    if (!blows.empty()) {
      EXPECT_EQ(blows[0]->radius, 2.0f);
    }
  }
}

TEST_F(FxMorningShot, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterMorningShotArms, arms));
}

}  // namespace
