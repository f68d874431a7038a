/*
 * Checks drain streams, rising sparkles and upper pillars by creating them and then looking at
 * what they leave behind. An effect made with a bare new enters the engine's shared list,
 * UpdateEffects or the frame helpers move time on, and ListedEffects and Billboards read back
 * effects and particles. Because that list outlives a loop pass, tests that count per case reset
 * the engine first. The random-order cases replay an effect's draws on a reference generator, so
 * an added, dropped or swapped draw shifts the later values and fails the comparison. The arm
 * tests reach the same effects through ids and a registered table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_update.h"
#include "effect/library/auras/drain.h"
#include "effect/library/library_arms.h"
#include "effect/library/auras/rising_sparkles.h"
#include "effect/library/auras/upper.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using fx_test::made_t;
using fx_test::random_order_t;

constexpr float kTwoPi = 6.2831855f;
const D3DXVECTOR3 kFrom(0.0f, 1.0f, 0.0f);
const D3DXVECTOR3 kTo(10.0f, 1.0f, 0.0f);

class FxDrain : public effect_census::EffectLibraryTest {};

D3DXVECTOR3 ExpectedLaunch(float pitch, float yaw, float size) {
  D3DXVECTOR3 d = UnitVectorOfAngles(pitch, yaw);
  d.y = std::fabs(d.y) + 2.0f + 2.0f * size;
  D3DXVECTOR3 unit;
  D3DXVec3Normalize(&unit, &d);
  return unit;
}

// A row's first lambda makes the effect and its second repeats the draws in the expected order.
// The comparisons are mostly exact, so the replay has to use the same arithmetic as the effect,
// not just an equivalent formula.
TEST_F(FxDrain, DrawsItsLaunchAndSparksInOrder) {
  const fx_test::random_order_case_t rows[] = {
      {"launch direction, pitch then yaw",
       [] { new CDrain(kFrom, kTo, 0.3f, kDrainBlue, true, 1.0, 0.0); },
       [](random_order_t& r, const made_t& made) {
         const float pitch = kTwoPi * r.UniformBelowOne();
         const float yaw = kTwoPi * r.UniformBelowOne();
         ASSERT_EQ(made.effects.size(), 1u);
         const auto& drain = dynamic_cast<const CDrain&>(*made.effects[0]);
         EXPECT_EQ(drain.launch_dir, ExpectedLaunch(pitch, yaw, 0.3f));
         EXPECT_GT(drain.launch_dir.y, 0.89f);
       }},
      {"a spark: life, size, angle, radius, drop",
       [] {
         auto* drain = new CDrain(kFrom, kTo, 0.5f, kDrainPurple, false, 1.0, 0.0);
         drain->Update(0.0);
         // Puts the clock just past 1/45 s, so that the next update covers about 0.0212 to 0.0232
         // s. That window holds a single spark boundary at 0.0222 s, which is why one billboard is
         // expected.
         drain->elapsed = 1.0 / 45.0 + 0.001;
         drain->Update(0.002);
       },
       [](random_order_t& r, const made_t& made) {
         // Passes over the pitch and yaw that the constructor drew, so that the next draw is the
         // spark's life.
         r.Skip(2);
         const double life = 0.4 + 0.2 * r.Unit();
         const float half = (2.0f * r.Uniform() + 1.0f) * 0.5f;
         // The angle and radius are not compared, but their draws must still be taken or the drop
         // would read the wrong value.
         r.UniformBelowOne();
         r.Uniform();
         const float drop = (4.0f * r.Uniform() + 8.0f) * 0.5f;
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard& spark = *made.billboards[0];
         EXPECT_EQ(spark.life, life);
         EXPECT_EQ(spark.desc.width, half);
         EXPECT_EQ(spark.color, 0xa0b450b4u);
         // The track holds the end position, so the difference is how far the spark falls: between
         // 4 and 6 units at size 0.5.
         EXPECT_FLOAT_EQ(spark.desc.position.y - spark.positionTrack.a[1], drop);
       }},
  };
  for (const auto& row : rows) fx_test::RunRandomOrderCase(row);
}

// Start and target coincide, so the distance is zero and one update of no length is enough to
// arrive. The stream leaves the list at once while its trail stays behind, with a glow that has
// 0.3 s to live.
TEST_F(FxDrain, StreamOntoItsStartArrivesAtOnceAndItsGlowFades) {
  new CDrain(kFrom, kFrom, 0.3f, kDrainBlue, true, 1.0, 0.0);
  UpdateEffects(0.0);
  EXPECT_TRUE(ListedEffects<CDrain>().empty());
  const auto trails = ListedEffects<CEffectBeam>();
  ASSERT_EQ(trails.size(), 1u);
  ASSERT_EQ(trails[0]->heads.size(), 1u);
  EXPECT_EQ(trails[0]->heads[0]->life, 0.3);
  EXPECT_FALSE(trails[0]->fade);
  EXPECT_EQ(trails[0]->vBottom, 0.25f);
}

TEST_F(FxDrain, StreamArrivesAfterAboutASecondAndItsTrailEndsAfter) {
  new CDrain(kFrom, kTo, 0.3f, kDrainBlue, true, 1.0, 0.0);
  int frames = 0;
  UpdateEffects(0.0);
  // The limit of 600 frames keeps a stream that does not arrive from hanging the test; the bounds
  // below then report it.
  while (!ListedEffects<CDrain>().empty() && frames < 600) {
    UpdateEffects(1.0 / 60.0);
    ++frames;
  }
  // The bounds allow roughly 0.67 to 1.5 s of flight at 60 frames a second, since the drawn launch
  // direction changes the path's length.
  EXPECT_GT(frames, 40);
  EXPECT_LT(frames, 90);
  // Half a second more is enough for the trail left behind to run out and leave the list too.
  effect_census::RunFrames(30, 1.0 / 60.0);
  EXPECT_TRUE(ListedEffects<CEffectBeam>().empty());
}

TEST_F(FxDrain, LongFramesAddAsManyTrailPointsPerTime) {
  // Binary steps, so that no boundary is lost to rounding.
  for (const double dt : {1.0 / 64.0, 1.0 / 16.0}) {
    SCOPED_TRACE(dt);
    effect_test::ResetEffectEngine();
    // The target is 200 units away so that the stream is still flying after half a second and
    // arrival does not cut the trail short.
    new CDrain(kFrom, D3DXVECTOR3(0.0f, 1.0f, 200.0f), 0.3f, kDrainBlue, true, 1.0, 0.0);
    UpdateEffects(0.0);
    // Both steps cover the same half second, in 32 frames of 1/64 s or 8 frames of 1/16 s. The
    // expected 31 points are one at the start and thirty more, a rate of 60 a second whatever the
    // frame length.
    effect_census::RunFrames(static_cast<int>(0.5 / dt), dt);
    const auto trails = ListedEffects<CEffectBeam>();
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0]->PointCount(), 31);
  }
}

// Scale 3 turns the base size 0.3 into 0.9, and the widths follow from that: the trail is 1.6 *
// 0.7 * 0.9 = 1.008 and the glow 4.2 * 0.9 = 3.78.
TEST_F(FxDrain, ScaleThreeSizesGlowTrailAndSparks) {
  SpawnDrainStreams(kFrom, kTo, 3.0f);
  const auto drains = ListedEffects<CDrain>();
  ASSERT_EQ(drains.size(), 3u);
  for (size_t i = 0; i < drains.size(); ++i) {
    EXPECT_FLOAT_EQ(drains[i]->size, 0.9f);
    // The streams start a tenth of a second apart: negative elapsed times of 0, -0.1 and -0.2 hold
    // the later ones back.
    EXPECT_DOUBLE_EQ(drains[i]->elapsed, -0.1 * static_cast<double>(i));
  }
  drains[0]->Update(0.0);
  ASSERT_NE(drains[0]->trail, nullptr);
  EXPECT_FLOAT_EQ(drains[0]->trail->width, 1.6f * 0.7f * 0.9f);
  EXPECT_FLOAT_EQ(drains[0]->trail->heads[0]->desc.width, 3.78f);
  // Setting the clock by hand and passing a long step makes one update cover 0.5 to 1.0 s, which
  // holds many spark boundaries.
  drains[0]->elapsed = 1.0;
  drains[0]->Update(0.5);
  const auto sparks = Billboards(5);
  ASSERT_FALSE(sparks.empty());
  for (const CBillboard* spark : sparks) {
    // A spark's width is (2u + 1) * size with u from 0 to 1, so size 0.9 gives 0.9 to 2.7.
    EXPECT_GE(spark->desc.width, 0.9f);
    EXPECT_LE(spark->desc.width, 2.7f);
  }
}

// The request's position is where the streams end, not where they begin. The start lies param1
// along the direction and param2 higher: x = 1 - 1 * 4 = -3 and y = 0 + 3 = 3, with z unchanged.
// The size stays 0.3 although the request's scale is 2.
TEST_F(FxDrain, BurstStartsSixFastStreamsBesideTheTarget) {
  SEffectRequest request;
  request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
  request.direction.x = -1.0f;
  request.scale = 2.0f;
  request.param1 = SEffectParam::FromFloat(4.0f);
  request.param2 = SEffectParam::FromFloat(3.0f);
  SpawnDrainBurst(request);
  const auto drains = ListedEffects<CDrain>();
  ASSERT_EQ(drains.size(), 6u);
  for (const CDrain* drain : drains) {
    EXPECT_EQ(drain->position, D3DXVECTOR3(-3.0f, 3.0f, 2.0f));
    EXPECT_EQ(drain->target, request.position);
    EXPECT_EQ(drain->time_scale, 2.0);
    EXPECT_FLOAT_EQ(drain->size, 0.3f);
    EXPECT_EQ(drain->trail_color, kDrainPurple.trail);
  }
}

TEST_F(FxDrain, RisingSparklesFadeTheirColourAndStartOneAfterAnother) {
  SpawnRisingSparkles(kFrom, 0xc8643296, 2.0f, 5);
  const auto sparkles = Billboards(5);
  ASSERT_EQ(sparkles.size(), 120u);
  // The first sparkle keeps the given red, green and blue, but its alpha is already down from 0xc8
  // to 0x5d.
  EXPECT_EQ(sparkles.front()->color, 0x5d643296u);
  double latest = 0.0;
  // The most negative elapsed time belongs to the sparkle that starts last. With 120 sparkles
  // spaced 0.01 s apart, that is 119 * 0.01 = 1.19 s of waiting.
  for (const CBillboard* sparkle : sparkles) latest = std::min(latest, sparkle->elapsed);
  EXPECT_DOUBLE_EQ(latest, -1.19);
}

class FxDrainUpper : public effect_census::EffectLibraryTest {};

// The upper lives for 30 frames of 0.01 s. In those 0.3 s it makes 60 streaks, or one per 1/200 s,
// and 6 pillars, or one per 1/20 s. The collector keeps what appears along the way, so particles
// that expire before the end are still counted.
TEST_F(FxDrainUpper, SixtyStreaksAndAPillarPerTwentiethEndIt) {
  effect_census::Collector<CEffectModel> kept({2});
  new CUpper(kFrom, 1.0f, 0xc8c85032, 0.0f, false, 2);
  // The constructor was given 0 as its fourth argument, yet rise reads 1.
  ASSERT_EQ(ListedEffects<CUpper>().front()->rise, 1.0f);
  kept.Frames(1, 0.0);
  int frames = 0;
  while (!ListedEffects<CUpper>().empty() && frames < 100) {
    kept.Frames(1, 0.01);
    ++frames;
  }
  EXPECT_EQ(kept.Of<CPrimitive>(2).size(), 60u);
  EXPECT_EQ(kept.effects.size(), 6u);
  EXPECT_EQ(frames, 30);
  for (const auto& pillar : kept.effects) EXPECT_EQ(pillar->start.colourB, 0xa0c85032u);
}

// A colour without red, green and blue asks for the rainbow on layer 5 but stays plain black on
// layer 2. One update over 0.025 s makes five streaks, enough to show the order without a full
// round of seven.
TEST_F(FxDrainUpper, BlackCyclesTheRainbowOnlyOnLayerFive) {
  const uint32_t rainbow[] = {0xc83232, 0xc86432, 0x969632, 0x32c832, 0x5fbeff, 0x3232c8, 0x643296};
  for (const int layer : {5, 2}) {
    SCOPED_TRACE(layer);
    effect_test::ResetEffectEngine();
    auto* upper = new CUpper(kFrom, 1.0f, 0xc8000000, 1.0f, false, layer);
    upper->elapsed = 0.025;
    upper->Update(0.025);
    const auto streaks = Billboards<CPrimitive>(layer);
    ASSERT_EQ(streaks.size(), 5u);
    // The cycle's starting point is not assumed, so it is looked up from the first streak. If that
    // is entry 5, the five streaks must wear entries 5, 6, 0, 1 and 2. On layer 2 the search runs
    // to 7, which does no harm because the expected colour there ignores it.
    int first = 0;
    while (first < 7 && rainbow[first] != (streaks[0]->color & 0xFFFFFF)) ++first;
    for (size_t i = 0; i < streaks.size(); ++i) {
      const uint32_t expected = layer == 5 ? (0xc8000000u | rainbow[(first + i) % 7]) : 0xc8000000u;
      EXPECT_EQ(streaks[i]->color, expected) << i;
    }
  }
}

class FxDrainArms : public effect_census::EffectLibraryTest {
 protected:
  // The base fixture is set up first; a failed registration then stops the test before it
  // dispatches through an incomplete table.
  void SetUp() override {
    EffectLibraryTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  CEffectArmTable arms_;
};

// Each row gives the exact number of drains, uppers and billboards an id starts, so an id wired to
// the wrong effect shows up in two columns. The null result means that nothing is handed to the
// caller to own.
TEST_F(FxDrainArms, EveryIdStartsItsStreamsSparklesOrPillars) {
  struct row_t {
    int32_t id;
    size_t drains;
    size_t uppers;
    size_t billboards;
  };
  const row_t rows[] = {
      {41, 0, 1, 0},   {42, 0, 1, 0},   {43, 0, 1, 0},   {44, 0, 1, 0},   {45, 0, 1, 0},   {72, 3, 0, 0},
      {81, 3, 0, 0},   {82, 3, 0, 0},   {83, 0, 0, 120}, {85, 0, 1, 0},   {86, 0, 1, 0},   {148, 0, 1, 0},
      {155, 6, 0, 0},  {311, 3, 0, 0},  {312, 0, 0, 120}, {313, 3, 0, 0}, {314, 0, 0, 120}, {315, 3, 0, 0},
      {316, 3, 0, 0},  {350, 0, 1, 0},  {351, 0, 1, 0},  {352, 0, 1, 0},  {353, 0, 1, 0},  {354, 0, 1, 0},
      {403, 0, 0, 120}, {453, 0, 0, 120}, {458, 0, 2, 0}, {460, 0, 6, 0}, {464, 0, 0, 268}, {567, 3, 0, 0}, {656, 0, 1, 0},
      {657, 0, 1, 0},  {725, 0, 6, 0},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kFrom;
    request.target = kTo;
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
    EXPECT_EQ(ListedEffects<CDrain>().size(), row.drains);
    EXPECT_EQ(ListedEffects<CUpper>().size(), row.uppers);
    EXPECT_EQ(Billboards(5).size() + Billboards(2).size(), row.billboards);
  }
}

TEST_F(FxDrainArms, PillarIdsFiveTenFourDoNothingUnlessTheFirstParameterIsZero) {
  // The engine is not reset between ids, so a pillar started by one of the five would still be
  // listed at the final check.
  for (int32_t id = 350; id <= 354; ++id) {
    SEffectRequest request;
    request.id = id;
    request.param1 = SEffectParam::FromFloat(1.0f);
    DispatchEffect(&request, arms_);
  }
  EXPECT_TRUE(ListedEffects<CUpper>().empty());
}

TEST_F(FxDrainArms, DarkSwirlsDrawLifeThenWidthEachRound) {
  // A lambda cannot capture a member by name, so a local reference is captured in its place.
  CEffectArmTable& arms = arms_;
  const fx_test::random_order_case_t row = {
      "id 464",
      [&arms] {
        SEffectRequest request;
        request.id = 464;
        request.scale = 2.0f;
        DispatchEffect(&request, arms);
      },
      [](random_order_t& r, const made_t& made) {
        // Two showers of 120 sparkles: angle, radius, height, rise each.
        for (int i = 0; i < 240; ++i) {
          r.UniformBelowOne();
          r.Uniform();
          r.Uniform();
          r.Uniform();
        }
        std::vector<float> widths;
        std::vector<double> lives;
        for (int i = 0; i < 7; ++i) {
          lives.push_back(0.7 + 0.2 * r.Unit());
          const float w = (0.8f + 0.4f * r.Uniform()) * 1.6f * 2.0f;
          widths.push_back(w);
          // A round draws one life and one width for its four swirls, and then three values per
          // swirl. Those three are not compared here but must be taken to reach the next round's
          // life.
          for (int swirl = 0; swirl < 4; ++swirl) {
            r.UniformBelowOne();
            r.U32();
            r.UniformBelowOne();
          }
        }
        ASSERT_EQ(made.billboards.size(), 240u + 28u);
        std::vector<const CPrimitive*> swirls;
        for (const CBillboard* particle : made.billboards) {
          // The type separates the two kinds of particle: the 28 swirls are CPrimitive, while the
          // 240 shower sparkles are not.
          if (auto* swirl = dynamic_cast<const CPrimitive*>(particle)) swirls.push_back(swirl);
        }
        ASSERT_EQ(swirls.size(), 28u);
        // Multisets compare the values with their repeats but without their order, so the test
        // fixes the order of the draws and not that of the billboards.
        std::multiset<double> expectedLives;
        std::multiset<double> madeLives;
        for (int i = 0; i < 7; ++i) {
          for (int k = 0; k < 4; ++k) expectedLives.insert(lives[i]);
        }
        for (const CPrimitive* swirl : swirls) madeLives.insert(swirl->life);
        EXPECT_EQ(madeLives, expectedLives);
        std::multiset<float> expectedEnds;
        std::multiset<float> madeEnds;
        for (float w : widths) {
          expectedEnds.insert(w);
          expectedEnds.insert(w);
          // Two swirls of a round end at the full width and two at 0.7 of it. A width draw of 0.5
          // gives 1.0 * 1.6 * 2 = 3.2, so that round ends at 3.2, 3.2, 2.24 and 2.24.
          expectedEnds.insert(0.7f * w);
          expectedEnds.insert(0.7f * w);
        }
        for (const CPrimitive* swirl : swirls) madeEnds.insert(swirl->sizeTrack.a[0]);
        EXPECT_EQ(madeEnds, expectedEnds);
      }};
  fx_test::RunRandomOrderCase(row);
}

}  // namespace
