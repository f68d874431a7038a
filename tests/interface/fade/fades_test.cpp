// The fade switch, the timed alpha, the floating bob and the scale timer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "interface/actor/actor_take_along.h"
#include "interface/fade/fade_switch.h"
#include "interface/fade/floating.h"
#include "interface/fade/scaler.h"
#include "interface/fade/timed_alpha.h"
#include "tests/interface/fade/fade_fixture.h"

namespace {

using namespace fade_test;

// Checks four effects that run over time on one actor: the fade switch, the timed alpha, the
// floating bob and the scale timer. Each command changes the actor at once or starts something
// that the core's frames carry on. The figure's opacity is the product of the factors still alive,
// so an effect on it ends when its factor is released. The actor is created with flag_a set, since
// the fade switch ignores actors without it.
class FadeTest : public FadeFixture {
 protected:
  void SetUp() override {
    FadeFixture::SetUp();
    actor_ = AddWith(5, 8, true);
    ASSERT_NE(actor_, nullptr);
    ASSERT_NE(actor_->puppet, nullptr);
  }
  double Shown() const { return FigureOpacity(*actor_); }

  std::shared_ptr<actor_t> actor_;
};

TEST_F(FadeTest, AnAppearanceInterruptsADisappearanceFromWhereItStood) {
  velkor::Interface::fade(*actor_, false, false);
  ASSERT_NE(actor_->fade_factor, nullptr);
  Frames(2, 0.1);
  // A full fade takes half a second, so 0.2 s takes off 0.4.
  EXPECT_NEAR(Shown(), 0.6, 1e-12);

  velkor::Interface::fade(*actor_, true, false);
  EXPECT_EQ(actor_->fade_factor, nullptr) << "the fade-in node owns the factor now";
  // The fade-in starts from 0.6 and gains 0.2 in 0.1 s. Were the old node still running, it would
  // pull the opacity down by as much.
  Frame(0.1);
  EXPECT_NEAR(Shown(), 0.8, 1e-12) << "the fade-out node was stopped";
  Frame(0.1);
  EXPECT_EQ(Shown(), 1.0);
  Frame(0.1);
  EXPECT_TRUE(actor_->fade_node.expired());
  EXPECT_EQ(actor_->puppet->get()->alpha_factors->values.size(), 1u) << "the creation's factor only";
}

TEST_F(FadeTest, AFadeOutEndsAtZeroAndTheUnitStaysOut) {
  velkor::Interface::fade(*actor_, false, false);
  // 0.6 s runs past the half second of the fade, so the opacity must stop at 0 and not go
  // negative.
  Frames(3, 0.2);
  EXPECT_EQ(Shown(), 0.0);
  EXPECT_TRUE(actor_->fade_node.expired());
  // The node has gone, but the actor still holds the factor. Figures watch live factors alone, so
  // releasing it here would make the unit visible again.
  ASSERT_NE(actor_->fade_factor, nullptr);
  EXPECT_EQ(*actor_->fade_factor, 0.0);
}

TEST_F(FadeTest, AnImmediateAppearanceShowsTheUnitInTheSameFrame) {
  velkor::Interface::fade(*actor_, false, false);
  Frame(0.1);
  // Weak on purpose: a shared copy would keep the factor alive, and it would go on dimming the
  // figure after the appearance.
  const std::weak_ptr<double> factor = actor_->fade_factor;
  velkor::Interface::fade(*actor_, true, true);
  EXPECT_TRUE(factor.expired());
  EXPECT_EQ(Shown(), 1.0);
}

TEST_F(FadeTest, AnImmediateDisappearanceIsInvisibleAtOnceAndHidesTheMarker) {
  // Set beforehand so that sight would otherwise speak for lighting the marker.
  actor_->marker.in_sight = true;
  velkor::Interface::fade(*actor_, false, true);
  EXPECT_EQ(Shown(), 0.0);
  ASSERT_EQ(actor_->marker.hide_list.size(), 1u);
  EXPECT_FALSE(actor_->marker.hide_list.back().expired());
  EXPECT_FALSE(actor_->marker.lit) << "sight does not light a faded unit";
}

TEST_F(FadeTest, WithoutTheCreationFlagOrAFadedStateNothingHappens) {
  const auto unflagged = AddWith(6, 8, false);
  velkor::Interface::fade(*unflagged, false, false);
  velkor::Interface::fade(*unflagged, false, true);
  EXPECT_EQ(unflagged->fade_factor, nullptr);
  EXPECT_TRUE(unflagged->fade_node.expired());

  // This actor has the flag but was never faded out, so the appearance has no factor to work on
  // and starts no node.
  velkor::Interface::fade(*actor_, true, false);
  EXPECT_TRUE(actor_->fade_node.expired()) << "nothing to appear from";
}

TEST_F(FadeTest, TimedAlphaRampsHoldsAndReturns) {
  struct Step {
    double seconds;
    bool running;
    double shown;
  };
  // Target 0.5 over 1 s, a quarter of a second in and out.
  const Step steps[] = {{0.125, true, 0.75}, {0.0, true, 0.75}, {0.25, false, 0.75}, {0.125, true, 0.5},
                        {0.25, true, 0.5},   {0.25, true, 0.5}, {0.125, true, 0.75}, {0.125, true, 1.0}};
  velkor::Interface::time_alpha(*actor_, 0.5, 1.0, 0.25, 0.25);
  for (const Step& step : steps) {
    Frame(step.seconds, step.running);
    EXPECT_NEAR(Shown(), step.shown, 1e-12) << step.seconds;
  }
  // On its last step the timer's factor is back at 1.0 but still in the list; it takes one more
  // frame to be released.
  const std::size_t with_timer = actor_->puppet->get()->alpha_factors->values.size();
  Frame(0.125);
  EXPECT_EQ(velkor::puppet::snapshot_live(actor_->puppet->get()->alpha_factors.get()).size(), with_timer - 1)
      << "the timer's factor leaves at the end";
}

TEST_F(FadeTest, TimedAlphaWithoutRampsJumpsOrEndsAtOnce) {
  velkor::Interface::time_alpha(*actor_, 0.25, 1.0, 0.0, 0.0);
  Frame(0.01);
  EXPECT_EQ(Shown(), 0.25) << "no ramp in: the target on the first frame";

  const auto other = AddWith(6, 8, true);
  const std::size_t before = velkor::puppet::snapshot_live(other->puppet->get()->alpha_factors.get()).size();
  // With no duration the target of 0.25 must not show: after one frame the opacity is 1 and the
  // factor count is as before.
  velkor::Interface::time_alpha(*other, 0.25, 0.0, 0.0, 0.0);
  Frame(0.01);
  EXPECT_EQ(FigureOpacity(*other), 1.0);
  EXPECT_EQ(velkor::puppet::snapshot_live(other->puppet->get()->alpha_factors.get()).size(), before);
}

TEST_F(FadeTest, TheBobStandsStillWhileThePassiveIsStoppedAndResumesInPhase) {
  velkor::Interface::set_floating(*actor_, core_.get(), true);
  const float base = actor_->position().y;
  Frame(0.5);
  // The phase advances with the seconds, so it is 0.5 here and the height is 1 - cos(0.5) + 0.1,
  // about 0.22. The casts keep the sum in float, which the exact comparison needs.
  const float first = static_cast<float>(1.0f - static_cast<float>(std::cos(0.5)) + 0.1f);
  EXPECT_EQ(actor_->offset.y, first);
  EXPECT_EQ(actor_->display_point().y, base + first);

  auto stop = std::make_shared<int>(1);
  actor_->invert(stop, true);
  ASSERT_TRUE(actor_->passive_stopped());
  Frames(3, 0.5);
  EXPECT_EQ(actor_->offset.y, first);
  EXPECT_EQ(actor_->floating->phase, 0.5);

  stop.reset();
  Frame(0.25);  // the take-along holders drop the released request
  Frame(0.25);
  EXPECT_FALSE(actor_->passive_stopped());
  // Starting from 0.5, the second frame of 0.25 s counts for certain, giving 0.75. The first may
  // count too, giving 1.0, depending on whether the bob runs before or after the request is
  // dropped.
  EXPECT_GE(actor_->floating->phase, 0.75);
  EXPECT_LE(actor_->floating->phase, 1.0);

  velkor::Interface::set_floating(*actor_, core_.get(), false);
  const float kept = actor_->offset.y;
  Frame(0.5);
  EXPECT_EQ(actor_->offset.y, kept) << "off leaves the last height";
}

TEST_F(FadeTest, TheScaleTimerMovesTheTargetAndEnds) {
  velkor::Interface::scale(*actor_, 2.0f, 0.5);
  EXPECT_EQ(actor_->target_scale, 1.0f) << "the command starts the timer only";
  Frame(0.25);
  EXPECT_EQ(actor_->target_scale, 1.5f);
  // 0.25 s of 0.5 s gave the halfway 1.5. This frame runs past the end, and the scale must stop at
  // 2.
  Frame(0.5);
  EXPECT_EQ(actor_->target_scale, 2.0f);

  velkor::Interface::scale(*actor_, 3.0f, 0.0);
  EXPECT_EQ(actor_->target_scale, 3.0f) << "no time: at once";
}

TEST_F(FadeTest, ANaNScaleTargetKeepsTheCurrentOne) {
  velkor::Interface::scale(*actor_, std::numeric_limits<float>::quiet_NaN(), 0.5);
  Frames(3, 0.25);
  EXPECT_EQ(actor_->target_scale, 1.0f);
  // Without a time the target is set directly, a separate path on which NaN must be ignored as
  // well.
  velkor::Interface::scale(*actor_, std::numeric_limits<float>::quiet_NaN(), 0.0);
  EXPECT_EQ(actor_->target_scale, 1.0f);
}

TEST_F(FadeTest, AScaleTimerEndsWithItsActor) {
  velkor::Interface::scale(*actor_, 2.0f, 1.0);
  // Counted after the timer has started, so the drop by one below is the timer itself leaving.
  const std::size_t owned = core_->owned->size();
  // The view's list and the fixture's pointer must both let go. The timer does not keep the actor
  // alive, so its next frame finds it gone and ends, long before the 1 s is over.
  view_->actors.clear();
  actor_.reset();
  Frame(0.1);
  EXPECT_EQ(core_->owned->size(), owned - 1);
}

}  // namespace
