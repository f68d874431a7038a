// The lime bomb: the 33 fires released once however long the frame, their burst times drawn
// outer fire first, the one-frame events, the quiet fire's sky meteor, and the meteor's trail
// handed back to the list so that nothing is left behind.
#include <gtest/gtest.h>

#include <vector>

#include "effect/beam/effect_beam.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/library/auras/aria.h"
#include "effect/library/library_arms.h"
#include "effect/library/bombs/lime_bomb.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// Follows the chain from lime bomb to fires to meteor, testing each link by itself. The bomb and
// the fires are stepped by UpdateAt, which takes the elapsed time at the end of a step and the
// step's length; they are updated outside the effect list, so the tests delete them. The meteors
// run through RunFrames and are left to the list, which must end up holding neither meteor nor
// trail. The last test goes through the dispatch table and checks what a request with id 211 adds
// to the list.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxLimeBomb : public effect_census::EffectLibraryTest {};

TEST_F(FxLimeBomb, OneLongFrameReleasesTheFiresOnceAndEndsTheBomb) {
  auto* bomb = new CLimeBomb(kAt, 17.0f, 3.0);
  EXPECT_TRUE(UpdateAt(*bomb, 0.5, 0.5));
  EXPECT_TRUE(ListedEffects<CLimeBombFire>().empty());
  // 0.5 to 2.5 s crosses both the second circle (0.6 s) and the release (0.9 s).
  EXPECT_FALSE(UpdateAt(*bomb, 2.5, 2.0));
  const std::vector<CLimeBombFire*> fires = ListedEffects<CLimeBombFire>();
  ASSERT_EQ(fires.size(), 33u);
  int loud = 0;
  int quiet = 0;
  for (const CLimeBombFire* fire : fires) {
    loud += fire->loud;
    quiet += fire->quiet;
  }
  // The 16 outer fires and the last one; the 16 inner fires are not loud, which makes 33 in all.
  EXPECT_EQ(loud, 17);
  EXPECT_EQ(quiet, 1);
  // The last fire's burst time is not drawn: it is 0.8 of the duration, 0.8 * 3.0 = 2.4 s.
  EXPECT_DOUBLE_EQ(fires.back()->burstTime, 2.4);
  EXPECT_EQ(fires.back()->centre, kAt);
  delete bomb;
}

TEST_F(FxLimeBomb, BurstTimesAreDrawnOuterFireFirst) {
  fx_test::RunRandomOrderCase(
      {"lime bomb fires",
       [] {
         auto* bomb = new CLimeBomb(kAt, 10.0f, 2.0);
         // The release comes at 0.3 of the duration, which is 0.6 s for a bomb of 2.0 s, so this
         // one update reaches it.
         UpdateAt(*bomb, 0.6, 0.6);
         delete bomb;
       },
       [](fx_test::random_order_t& r, const fx_test::made_t&) {
         const std::vector<CLimeBombFire*> fires = ListedEffects<CLimeBombFire>();
         ASSERT_EQ(fires.size(), 33u);
         for (int i = 0; i < 16; ++i) {
           // Each draw takes the next number of the sequence, so outer must be computed before
           // inner. With a duration of 2.0 s both lie between 0.6 and 1.4 s. The comparison is
           // exact, so the arithmetic has to keep this form.
           const double outer = (r.Unit() * 0.4 + 0.3) * 2.0;
           const double inner = (r.Unit() * 0.4 + 0.3) * 2.0;
           EXPECT_EQ(fires[2 * i]->burstTime, outer) << i;
           EXPECT_TRUE(fires[2 * i]->loud);
           EXPECT_EQ(fires[2 * i + 1]->burstTime, inner) << i;
           EXPECT_FALSE(fires[2 * i + 1]->loud);
         }
       }});
}

TEST_F(FxLimeBomb, AFireGlowsOnlyInTheFrameCrossingHalfASecondBeforeItsBurst) {
  struct row_t {
    const char* name;
    double burstTime;
    double firstElapsed;
    size_t glows;
  } rows[] = {
      {"crossing", 1.0, 0.65, 1},
      {"first update already past", 1.0, 0.7, 0},
      {"burst before half a second", 0.3, 0.0, 0},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    auto* fire = new CLimeBombFire(row.burstTime, kAt, 1.0f, true, false);
    // The threshold picks the step for each row. At 0.65 the step is 0.2 and covers 0.45 to 0.65
    // s, crossing the mark at 0.5; at 0.7 it is 0.05 and starts at 0.65, after the mark. A burst
    // at 0.3 s puts its mark before time zero.
    EXPECT_TRUE(UpdateAt(*fire, row.firstElapsed, row.firstElapsed > 0.66 ? 0.05 : 0.2));
    size_t glows = 0;
    // The glow is told from other billboards on the layer by its exact colour.
    for (const CBillboard* quad : Billboards(5)) glows += quad->desc.color == 0xFFC86432u ? 1 : 0;
    EXPECT_EQ(glows, row.glows);
    EXPECT_TRUE(Billboards(5).size() == glows);  // quiet: no sparks
    delete fire;
  }
}

TEST_F(FxLimeBomb, ASkyMeteorWaitsAtTheTopThenFallsAndLeavesNothingBehind) {
  auto* meteor = new CLimeBombMeteo(1.0, kAt, 30.0f, true, false, 1.0f);
  ASSERT_NE(meteor->trail, nullptr);
  CEffectBeam* trail = meteor->trail;
  ASSERT_EQ(trail->PointCount(), 1);
  EXPECT_EQ(trail->points[0], kAt + D3DXVECTOR3(0.0f, 30.0f, 0.0f));
  // 29 frames reach 0.483 s of the 1.0 s given to the meteor; the trail gains no point while the
  // head stands still.
  effect_census::RunFrames(29, 1.0 / 60.0);
  EXPECT_EQ(trail->PointCount(), 1);  // waiting at the top
  // Now at 1.15 s, with the fall behind it, the trail must have grown by about a point a frame.
  effect_census::RunFrames(40, 1.0 / 60.0);
  EXPECT_GT(trail->PointCount(), 20);
  // Run on past the impact and the trail's fade: the meteor, its trail and the head all end.
  effect_census::RunFrames(120, 1.0 / 60.0);
  EXPECT_TRUE(ListedEffects<CLimeBombMeteo>().empty());
  EXPECT_TRUE(ListedEffects<CEffectBeam>().empty());
}

TEST_F(FxLimeBomb, AMeteorLivesThroughAFrameLongerThanItsTrail) {
  new CLimeBombMeteo(1.0, kAt, 30.0f, false, false, 1.0f);
  effect_census::RunFrames(1, 0.02);
  effect_census::RunFrames(1, 1.2);  // every trail point and the head age out in this frame
  // The meteor stands at 1.22 s here and must still be listed, although its trail has run out of
  // points.
  EXPECT_EQ(ListedEffects<CLimeBombMeteo>().size(), 1u);
  // Two more seconds in coarse steps are enough for the meteor and its trail to leave the list.
  effect_census::RunFrames(4, 0.5);
  EXPECT_TRUE(ListedEffects<CLimeBombMeteo>().empty());
  EXPECT_TRUE(ListedEffects<CEffectBeam>().empty());
}

TEST_F(FxLimeBomb, AFrameOutlastingMeteorAndTrailEndsBothWithoutADanglingTrail) {
  for (bool fromSky : {false, true}) {
    effect_test::ResetEffectEngine();
    new CLimeBombMeteo(1.0, kAt, 30.0f, fromSky, true, 1.0f);
    effect_census::RunFrames(1, 0.02);
    effect_census::RunFrames(1, 2.0);
    // One more short frame lets the list drop whatever the long one left finished, such as a trail
    // handed back during it.
    effect_census::RunFrames(1, 0.02);
    EXPECT_TRUE(ListedEffects<CLimeBombMeteo>().empty()) << fromSky;
    EXPECT_TRUE(ListedEffects<CEffectBeam>().empty()) << fromSky;
  }
}

TEST_F(FxLimeBomb, Id211StartsTheChantAndTheBomb) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 211;
  request.position = kAt;
  request.scale = 9.0f;
  // The null result means the caller receives nothing to own; both effects are found in the list
  // instead.
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  ASSERT_EQ(ListedEffects<CLimeBomb>().size(), 1u);
  // Size and duration match the values the first test passes to the constructor by hand.
  EXPECT_EQ(ListedEffects<CLimeBomb>()[0]->size, 17.0f);
  EXPECT_EQ(ListedEffects<CLimeBomb>()[0]->duration, 3.0);
  EXPECT_EQ(ListedEffects<CAria>().size(), 1u);
}

}  // namespace
