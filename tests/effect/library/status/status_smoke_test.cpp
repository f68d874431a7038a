// The status smokes' clocks: the downer's streak draws and its sixty-streak limit, one blinding
// burst per frame however many boundaries it crosses, the failed item's sounds at 0.01 s; and
// the sparkles that run down before the blue downer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/status/status_smoke.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(-1.0f, 0.0f, 2.0f);

class FxStatusSmoke : public EffectLibraryTest {
 protected:
  // The failed item's test hands the observer a lambda that refers to a local vector, so the
  // observer must not outlive the test body.
  void TearDown() override {
    set_effect_sound_observer({});
    EffectLibraryTest::TearDown();
  }
};

TEST_F(FxStatusSmoke, DownerStreakDrawsSizeDistanceAngleThenItsFall) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "downer",
      [] {
        CDowner* downer = new CDowner(kAt, 0xC8969632, 3.0f, 2.0f);
        // One frame of 0.02 s is long enough for exactly one streak, which keeps the draws to a
        // single set.
        UpdateAt(*downer, 0.02, 0.02);
      },
      [](random_order_t& reference, const made_t& made) {
        // Each draw has its own place in a fixed order, and the statements keep that order. Moving
        // two draws into one expression could swap them, since C++ doesn't fix the order in which
        // operands are evaluated.
        const float r = (reference.Uniform() * 0.4f + 0.4f) * 2.0f;
        const float h = reference.Uniform() * 0.7f + 0.3f;
        const float a = reference.UniformBelowOne() * 6.2831855f;
        // With a height factor of 3 the streak starts 9 to 10.5 above the point and, by the next
        // line, ends 3 to 4.5 below it.
        const float top = (3.0f + 0.5f * reference.Uniform()) * 3.0f;
        const float bottom = -(1.0f + 0.5f * reference.Uniform()) * 3.0f;
        ASSERT_EQ(made.billboards.size(), 1u);
        const auto& streak = dynamic_cast<const CPrimitive&>(*made.billboards[0]);
        EXPECT_EQ(streak.layer, 2);
        EXPECT_EQ(streak.desc.width, 0.4f * r);
        EXPECT_EQ(streak.desc.height, 2.0f * r);
        EXPECT_EQ(streak.desc.position.x, kAt.x + std::cos(a) * h * 2.0f);
        EXPECT_EQ(streak.desc.position.y, kAt.y + top);
        // The end point lies at 0.75 of the starting distance from the axis, so the streaks close
        // in as they fall.
        EXPECT_EQ(streak.positionTrack.a[0], kAt.x + std::cos(a) * 0.75f * h * 2.0f);
        EXPECT_EQ(streak.positionTrack.a[1], kAt.y + bottom);
        EXPECT_TRUE(streak.alignToAxis && streak.faceCameraAroundAxis);
        EXPECT_LT(streak.axis.y, 0.0f) << "pointing down its fall";
      }};
  fx_test::RunRandomOrderCase(row);
}

TEST_F(FxStatusSmoke, DownerNeverMakesMoreThanSixtyStreaks) {
  CDowner* downer = new CDowner(kAt, 0xC8969632, 3.0f, 2.0f);
  EXPECT_TRUE(UpdateAt(*downer, 0.5, 0.5));
  // 33 streaks in half a second fit a spacing of 0.015 s (33 * 0.015 = 0.495).
  EXPECT_EQ(Billboards(2).size(), 33u);
  // The long frame spans far more boundaries than are left, so only 27 more streaks are made and
  // the limit ends the effect.
  EXPECT_FALSE(UpdateAt(*downer, 5.0, 4.5)) << "ends with the sixtieth";
  EXPECT_EQ(Billboards(2).size(), static_cast<size_t>(kDownerStreaks));
  delete downer;
}

TEST_F(FxStatusSmoke, BlindSpawnsOneBurstPerFrameThatCrossesABoundary) {
  CBatBlind* blind = new CBatBlind(kAt, 1.0f, 0xA0C86432);
  EXPECT_TRUE(UpdateAt(*blind, 0.0, 0.0));
  EXPECT_EQ(blind->bursts, 1) << "the first burst at once";
  // One burst is four smokes.
  EXPECT_EQ(ListedEffects<CSmoke>().size(), 4u);
  EXPECT_TRUE(UpdateAt(*blind, 0.05, 0.05));
  EXPECT_EQ(blind->bursts, 1);
  // The frame runs from 0.05 to 0.25 s and crosses 0.1 and 0.2.
  EXPECT_TRUE(UpdateAt(*blind, 0.25, 0.2));
  EXPECT_EQ(blind->bursts, 2) << "two boundaries, one burst";
  double t = 0.25;
  // Frames now end halfway between boundaries, at 0.35 up to 0.95 s, so rounding in the repeated
  // sums can't move one across. Each adds a burst, taking the count from 2 to 9.
  for (int frame = 0; frame < 7; ++frame) EXPECT_TRUE(UpdateAt(*blind, t += 0.1, 0.1));
  EXPECT_FALSE(UpdateAt(*blind, t += 0.1, 0.1)) << "the tenth burst ends it";
  EXPECT_EQ(blind->bursts, 10);
  // UpdateAt leaves a finished effect in place, so its count can still be read and the test has to
  // delete it.
  delete blind;
}

TEST_F(FxStatusSmoke, FailedItemSoundsAsItPassesAHundredthAndSmokesUntil1point2) {
  std::vector<std::string> heard;
  set_effect_sound_observer([&](const char* name, int, double) { heard.emplace_back(name); });
  CBatFailItem* fail = new CBatFailItem(kAt, 0xA0B4B4B4, 0, 1.0f, 0.8f);
  EXPECT_TRUE(UpdateAt(*fail, 0.0, 0.0));
  EXPECT_TRUE(heard.empty());
  // This frame passes 0.01 s and starts all three sounds; the next one begins beyond that time and
  // must not repeat them.
  EXPECT_TRUE(UpdateAt(*fail, 0.016, 0.016));
  EXPECT_EQ(heard, (std::vector<std::string>{"ef072", "ef103", "ef098"}));
  EXPECT_TRUE(UpdateAt(*fail, 0.03, 0.014));
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(Billboards(2).size(), 3u) << "one trio at 0.02";
  EXPECT_FALSE(UpdateAt(*fail, 1.2, 1.17));
  delete fail;
}

TEST_F(FxStatusSmoke, DownerSparklesRunDownTheColumnBeforeTheBlueDowner) {
  PlayDownerSparkles(kAt, 1.0f);
  const std::vector<CBillboard*> sparkles = Billboards(5);
  ASSERT_EQ(sparkles.size(), 40u);
  for (size_t i = 0; i < sparkles.size(); ++i) {
    EXPECT_DOUBLE_EQ(sparkles[i]->elapsed, -0.02 * static_cast<double>(i));
    // The distance is measured in the ground plane only, as the sparkles differ in height. The
    // small margin allows for float rounding at the rim.
    EXPECT_LE(std::hypot(sparkles[i]->desc.position.x - kAt.x, sparkles[i]->desc.position.z - kAt.z), 1.3f + 1e-5f);
    EXPECT_FALSE(sparkles[i]->depthTest);
  }
  const std::vector<CDowner*> downers = ListedEffects<CDowner>();
  // The sparkles are billboards and the downer is a listed effect, so the two are counted
  // separately.
  ASSERT_EQ(downers.size(), 1u);
  EXPECT_EQ(downers[0]->colour, 0xC86464C8u);
  EXPECT_EQ(downers[0]->radius, 2.0f);
}

}  // namespace
