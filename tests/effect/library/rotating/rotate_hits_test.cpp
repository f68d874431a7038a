// Rotating hits, cone blasts and impacts: the wave impact's two rings, the directional impact's
// spike rings and marching cones per long frame, the cone blast's delays, the burst variants'
// colours, a rotating hit without streak time, id 582's delays, the yaw of the facing ids and
// the arrows' rotating hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/arrows/arrow_arrival.h"
#include "effect/library/rotating/cone_blasts.h"
#include "effect/library/hits/impacts.h"
#include "effect/library/library_arms.h"
#include "effect/library/rotating/rotate_hit_arms.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// A ball hit burst's "ball_05" glow: its one screen-facing quad of the glow colour (its two flat
// rings share the colour).
bool IsBurstGlow(const CBillboard* particle, uint32_t colour) {
  // Colour alone would count three quads per burst. The cast removes the two flat rings, which are
  // CPrimitive objects, and leaves one glow per burst.
  return particle->desc.color == colour && dynamic_cast<const CPrimitive*>(particle) == nullptr;
}

std::vector<CEffectModel*> ModelsOfLife(double lifetime) {
  std::vector<CEffectModel*> found;
  for (CEffectModel* model : ListedEffects<CEffectModel>()) {
    // The lifetimes are compared exactly, so a caller must pass the same double the effect was
    // given.
    if (model->lifetime == lifetime) found.push_back(model);
  }
  return found;
}

// Loads the arms of the whole effect library into the fixture's table, so ids of different
// families can be dispatched in one test.
class FxRotateHit : public effect_census::EffectLibraryDeviceTest {
 protected:
  void SetUp() override {
    EffectLibraryDeviceTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }

  CEffect* Dispatch(int32_t id, float facing = 0.0f, float scale = 2.0f) {
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = scale;
    // The facing is an angle in radians carried in direction.x, not the x component of a direction
    // vector.
    request.direction.x = facing;
    return DispatchEffect(&request, arms_);
  }

  CEffectArmTable arms_;
};

TEST_F(FxRotateHit, WaveImpactMakesTwoRingsATenthApartAndEndsWithTheSecond) {
  EXPECT_EQ(Dispatch(552), nullptr);
  const std::vector<CWaveImpact*> waves = ListedEffects<CWaveImpact>();
  ASSERT_EQ(waves.size(), 1u);
  CWaveImpact& wave = *waves[0];
  // The counter stands one ahead of the rings made: it is 2 with one ring out and 3 once both are.
  EXPECT_EQ(wave.waves_started, 2);
  EXPECT_EQ(ModelsOfLife(0.4).size(), 1u);
  EXPECT_TRUE(UpdateAt(wave, 0.0, 0.0));
  EXPECT_TRUE(UpdateAt(wave, 0.09, 0.09));
  EXPECT_EQ(ModelsOfLife(0.4).size(), 1u);
  // A long frame over two intervals still makes only the one ring left.
  EXPECT_FALSE(UpdateAt(wave, 0.25, 0.16));
  EXPECT_EQ(ModelsOfLife(0.4).size(), 2u);
  EXPECT_EQ(wave.waves_started, 3);
}

TEST_F(FxRotateHit, DirectionalImpactCountsRingsAndConesPerLongFrame) {
  const struct {
    int32_t rings_before, cones_before;
    double elapsed, dt;
    int32_t rings_after, cones_after;
    bool alive;
  } rows[] = {
      // Spanning the ticks at 0.21 and 0.28 with three rings made: one more, then none.
      {3, 0, 0.30, 0.15, 4, 4, true},
      {0, 0, 0.15, 0.15, 2, 3, true},
      {4, 0, 0.22, 0.22, 4, 5, true},
      // Seven cone ticks from the sixth cone on: they stop at the eighth, ending the impact.
      {4, 5, 0.50, 0.28, 4, 8, false},
      {0, 0, 0.0, 0.0, 0, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.elapsed);
    effect_test::ResetEffectEngine();
    CDirImpact impact(kAt, D3DXVECTOR3(0.0f, 0.0f, 1.0f), 15.0f);
    ASSERT_EQ(ModelsOfLife(0.56).size(), 1u);
    // Setting the counters by hand places the impact in the middle of its course without playing
    // the earlier updates, whose models would disturb the counts below.
    impact.ring_count = row.rings_before;
    impact.cone_count = row.cones_before;
    EXPECT_EQ(UpdateAt(impact, row.elapsed, row.dt), row.alive);
    EXPECT_EQ(impact.ring_count, row.rings_after);
    EXPECT_EQ(impact.cone_count, row.cones_after);
    const size_t rings = static_cast<size_t>(row.rings_after - row.rings_before);
    EXPECT_EQ(Billboards(5).size(), rings);
    // A ring adds one billboard on layer 5 and one model of 0.4 s, and a cone adds one such model.
    // The first row therefore expects 1 + 4 = 5 models.
    EXPECT_EQ(ModelsOfLife(0.4).size(), rings + static_cast<size_t>(row.cones_after - row.cones_before));
  }
}

TEST_F(FxRotateHit, MarchingConesStepOutAndShrink) {
  CDirImpact impact(kAt, D3DXVECTOR3(2.0f, 0.0f, 0.0f), 16.0f);
  // Four rings are the limit, so this update makes no ring and its single 0.4 s model is the cone.
  // The step to 0.04 crosses exactly one cone tick.
  impact.ring_count = 4;
  impact.cone_count = 3;
  ASSERT_TRUE(UpdateAt(impact, 0.04, 0.04));
  const std::vector<CEffectModel*> cones = ModelsOfLife(0.4);
  ASSERT_EQ(cones.size(), 1u);
  // k = 3: C = P + 5 x 16/8 x d, g = 0.75; the direction is used unnormalised.
  const float g = 0.75f;
  // With d = (2, 0, 0) the centre C lies 20 units out, at x = 21, and the cone starts another 12.8
  // units ahead, at x = 33.8. A normalised direction would halve both distances.
  EXPECT_EQ(cones[0]->start.position, kAt + 5.0f * 2.0f * D3DXVECTOR3(2.0f, 0.0f, 0.0f) +
                                          0.4f * 16.0f * D3DXVECTOR3(2.0f, 0.0f, 0.0f));
  // The scale comes to (2.4, -6, 2.4); the negative y turns the cone over along its own axis.
  EXPECT_EQ(cones[0]->start.scale, D3DXVECTOR3(0.2f * 16.0f * g, -8.0f * g, 0.2f * 16.0f * g));
  EXPECT_FLOAT_EQ(cones[0]->positionTrack.p[0], kAt.x + 5.0f * 2.0f * 2.0f);
  EXPECT_EQ(cones[0]->axis, D3DXVECTOR3(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(cones[0]->upAligned);
  EXPECT_EQ(cones[0]->start.colourA >> 24, 0u);
  EXPECT_EQ(cones[0]->start.colourB >> 24, 150u);
}

TEST_F(FxRotateHit, ConeBlastDelaysItsSecondConeEvenWithoutADelay) {
  std::vector<std::pair<std::string, double>> sounds;
  // The observer writes to a local vector by reference, so it is cleared straight after the spawn,
  // before the vector goes out of scope.
  set_effect_sound_observer([&](const char* name, int, double delay) { sounds.emplace_back(name, delay); });
  SpawnConeBlast(kAt, D3DXVECTOR3(0.0f, 0.0f, 4.0f), 0.0);
  set_effect_sound_observer({});
  const std::vector<CEffectModel*> cones = ModelsOfLife(0.25);
  ASSERT_EQ(cones.size(), 2u);
  std::vector<double> starts = {cones[0]->elapsed, cones[1]->elapsed};
  std::sort(starts.begin(), starts.end());
  // One cone starts at once and the other 0.1 s later, although the blast was given a delay of 0.
  // Sorting keeps this check independent of the list order.
  EXPECT_EQ(starts, (std::vector<double>{-0.1, 0.0}));
  // Normalised: 7.5 and 30 units along +z.
  EXPECT_EQ(cones[0]->start.position, kAt + D3DXVECTOR3(0.0f, 0.0f, 7.5f));
  EXPECT_FLOAT_EQ(cones[0]->positionTrack.p[2], kAt.z + 30.0f);
  EXPECT_EQ(sounds, (std::vector<std::pair<std::string, double>>{{"ef044", 0.0}}));
}

TEST_F(FxRotateHit, BurstVariantsSwapTheHitAndBurstColours) {
  const struct {
    int32_t id;
    uint32_t hit;
    // The hit of id 600 has the red, green and blue of the glow of id 544, with alpha 0xC8 instead
    // of 0x64.
    uint32_t glow;
  } rows[] = {{544, 0xC86464C8, 0x64C86432}, {600, 0xC8C86432, 0x64C83232}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    EXPECT_EQ(Dispatch(row.id), nullptr);
    const std::vector<CRotateHit*> hits = ListedEffects<CRotateHit>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->color, row.hit);
    EXPECT_EQ(hits[0]->size, 12.0f);
    size_t glows = 0;
    for (const CBillboard* particle : Billboards(5)) glows += IsBurstGlow(particle, row.glow) ? 1 : 0;
    // Sixteen glows stand for sixteen bursts, since IsBurstGlow accepts one quad of each.
    EXPECT_EQ(glows, 16u);
  }
}

TEST_F(FxRotateHit, RotateHitWithoutDurationEndsAtOnceAndKeepsItsRings) {
  // No pointer is kept, because the frame run below ends the hit and takes it off the list.
  std::make_unique<CRotateHit>(kAt, 0xC8C83232, 0.0, 4.0f).release();
  const std::vector<CEffectModel*> rings = ModelsOfLife(0.6);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_FLOAT_EQ(rings[0]->angleTrack.p[0], -rings[1]->angleTrack.p[0]);
  // The two ring colours keep the hit's red, green and blue but replace its alpha 0xC8 with 0xFF
  // and 0x32.
  EXPECT_EQ(rings[0]->start.colourA, 0xFFC83232u);
  EXPECT_EQ(rings[0]->start.colourB, 0x32C83232u);
  effect_census::RunFrames(1, 0.0);
  EXPECT_TRUE(ListedEffects<CRotateHit>().empty());
  EXPECT_TRUE(Billboards(5).empty());
  // The rings live 0.6 s on their own, so both are still there 0.3 s after the hit has gone.
  effect_census::RunFrames(3, 0.1);
  EXPECT_EQ(ModelsOfLife(0.6).size(), 2u);
}

TEST_F(FxRotateHit, StreaksWhirlFlatAroundTheHitUntilItsDuration) {
  CRotateHit hit(kAt, 0xC86464C8, 0.3, 2.0f);
  EXPECT_TRUE(UpdateAt(hit, 0.1, 0.1));
  const std::vector<CPrimitive*> streaks = Billboards<CPrimitive>(5);
  // A step of 0.1 s makes four streaks; the random order test below uses 0.05 s and gets two.
  ASSERT_EQ(streaks.size(), 4u);
  for (const CPrimitive* streak : streaks) {
    EXPECT_EQ(streak->desc.position, kAt + D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(streak->desc.width, 1.0f);
    // The end size is 0.8 to 1.7 times the hit's size of 2, which gives 1.6 to 3.4. The bounds
    // checked here are ranges only; the exact values and their order are checked in the random
    // order test.
    EXPECT_GE(streak->sizeTrack.a[0], 1.6f);
    EXPECT_LE(streak->sizeTrack.a[0], 3.4f);
    EXPECT_GE(streak->desc.color >> 24, 100u);
    EXPECT_LT(streak->desc.color >> 24, 150u);
    EXPECT_EQ(streak->desc.color & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_TRUE(streak->alignToAxis);
    EXPECT_EQ(streak->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_GE(streak->life, 0.35);
    EXPECT_LT(streak->life, 0.5);
  }
  EXPECT_TRUE(UpdateAt(hit, 0.29, 0.19));
  // The hit ends in the step that reaches its duration, not in the one after it.
  EXPECT_FALSE(UpdateAt(hit, 0.3, 0.01));
}

TEST_F(FxRotateHit, Id582RunsItsBurstsFromAfterFourHundredthsToHalfASecond) {
  EXPECT_EQ(Dispatch(582), nullptr);
  // Each burst's glow starts with its delay: 32 round the wide square, 16 round the narrow one.
  std::map<long, int> glowsByDelay;
  for (const CBillboard* particle : Billboards(5)) {
    if (IsBurstGlow(particle, 0x64C86432)) ++glowsByDelay[std::lround(-particle->elapsed * 1000.0)];
  }
  std::map<long, int> expected;
  for (int i = 0; i < 32; ++i) ++expected[std::lround((0.04 + 0.016 * i) * 1000.0)];
  for (int i = 0; i < 16; ++i) ++expected[std::lround(0.02 * i * 1000.0)];
  EXPECT_EQ(glowsByDelay, expected);
  // The last burst is the wide square's: 0.04 + 0.016 x 31 = 0.536 s.
  EXPECT_EQ(expected.rbegin()->first, 536);
}

TEST_F(FxRotateHit, FacingIdsReadTheFacingAsAYaw) {
  // A quarter turn points along +x and a yaw of 0 along +z, so x is the sine of the yaw and z its
  // cosine.
  Dispatch(553, 1.5707964f);
  const std::vector<CDirImpact*> impacts = ListedEffects<CDirImpact>();
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_NEAR(impacts[0]->direction.x, 1.0f, 1e-6f);
  EXPECT_NEAR(impacts[0]->direction.z, 0.0f, 1e-6f);
  EXPECT_EQ(impacts[0]->length, 15.0f);
  effect_test::ResetEffectEngine();
  Dispatch(554, 0.0f);
  const std::vector<CEffectModel*> cones = ModelsOfLife(0.3);
  // Id 554 makes four cones that share the facing axis, plus one rotating hit.
  ASSERT_EQ(cones.size(), 4u);
  for (const CEffectModel* cone : cones) EXPECT_EQ(cone->axis, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(ListedEffects<CRotateHit>().size(), 1u);
}

TEST_F(FxRotateHit, ArrowsOfTheThirdHitLevelBurstIntoARotatingHit) {
  // Level 2 makes no rotating hit. At level 3 the energy flag changes the colour but not the size,
  // 7 x 1.5 = 10.5, or the duration.
  const struct {
    int level;
    bool energy;
    size_t hits;
    uint32_t colour;
  } rows[] = {{2, false, 0, 0}, {3, false, 1, 0xC8FF6446}, {3, true, 1, 0xC887CDEB}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    effect_test::ResetEffectEngine();
    SpawnArrowHitBurst(kAt, 1.5f, row.level, row.energy, false);
    const std::vector<CRotateHit*> hits = ListedEffects<CRotateHit>();
    ASSERT_EQ(hits.size(), row.hits);
    // Without a hit there is no first element to inspect.
    if (row.hits == 0) continue;
    EXPECT_EQ(hits[0]->color, row.colour);
    EXPECT_EQ(hits[0]->size, 7.0f * 1.5f);
    EXPECT_EQ(hits[0]->duration, 0.3);
  }
}

// Needs no fixture, because the hit is built directly and RunRandomOrderCase empties the effect
// list before and after the row.
TEST(FxRotateHitRandomOrder, StreakDrawsItsEndSizeRotationAlphaAndLifetimeInThatOrder) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "streaks",
      [] {
        auto* hit = std::make_unique<CRotateHit>(kAt, 0xC86464C8, 0.3, 3.0f).release();
        // One step of 0.05 s makes two streaks. The constructor must draw nothing, because the
        // check replays the draws of the streaks alone and the engine must then stand where the
        // reference does.
        UpdateAt(*hit, 0.05, 0.05);
      },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 2u);
        for (const CBillboard* streak : made.billboards) {
          // One draw per statement fixes the order; draws combined as arguments of one call could
          // be evaluated in another. The results are compared exactly, so the arithmetic here has
          // to match the effect's, including its float and double types.
          const float end = (0.8f + 0.9f * reference.Uniform()) * 3.0f;
          const float rotation = 6.2831855f * reference.Uniform();
          // The remainder is 0 to 49, so alpha runs from 100 to 149; a draw of 275, for example,
          // gives 125.
          const uint32_t alpha = 100u + reference.U32() % 50u;
          const double life = 0.35 + 0.15 * reference.Unit();
          EXPECT_EQ(streak->sizeTrack.a[0], end);
          EXPECT_EQ(streak->desc.rotation, rotation);
          EXPECT_EQ(streak->desc.color, (alpha << 24) | 0xFFFFFFu);
          EXPECT_EQ(streak->life, life);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxRotateHit, ArmsRegisterOnce) {
  // A new table is needed, since the fixture's own already holds the library's arms.
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterRotateHitArms, arms));
}

}  // namespace
