// The fader: which request is in force, the pace of its fade, and the fader's end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "interface/fade/fader.h"
#include "interface/fade/show_hide.h"
#include "tests/interface/fade/fade_fixture.h"

namespace {

using namespace fade_test;
using velkor::Interface::fade_spec_t;
using velkor::Interface::fader_t;

// Checks how competing hide and show requests settle an actor's opacity. Hide and Show push
// requests onto the actor, the first accepted one creating its fader, and Frame then moves the
// opacity toward the target of the request in front. A request lasts as long as its owner, so the
// tests lift one by resetting the shared pointer. The fader is removed again once nothing is in
// force and it is opaque, so its absence reads as opacity 1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class FaderTest : public FadeFixture {
 protected:
  void SetUp() override {
    FadeFixture::SetUp();
    actor_ = Add(5);
    ASSERT_NE(actor_, nullptr);
  }
  // In a fade_spec_t, `true` means at once, `false` leaves the pace to the default, and a number
  // is the seconds for a full change from 0 to 1. `release` sets the pace of the way back once the
  // owner has gone.
  void Hide(const std::shared_ptr<int>& owner, std::int32_t order, fade_spec_t fade, double target = 0.0,
            fade_spec_t release = false) {
    velkor::Interface::push_hide(*actor_, {owner, fade, release, order, target});
  }
  void Show(const std::shared_ptr<int>& owner, std::int32_t order, fade_spec_t fade = false) {
    velkor::Interface::push_show(*actor_, {owner, fade, false, order});
  }
  double Opacity() const { return actor_->fader ? *actor_->fader->opacity : 1.0; }

  std::shared_ptr<actor_t> actor_;
};

TEST_F(FaderTest, TheSmallestOrderWinsAndTheLatestPushAmongEquals) {
  struct Case {
    const char* name;
    bool first_hide;
    std::int32_t first_order;
    double first_target;
    bool second_hide;
    std::int32_t second_order;
    double second_target;
    bool hidden;
    double opacity;
  };
  const Case cases[] = {
      {"order -1 pushed last", true, 0, 0.0, true, -1, 0.5, true, 0.5},
      {"order -1 pushed first", true, -1, 0.5, true, 0, 0.0, true, 0.5},
      {"show then hide of one order", false, 3, 1.0, true, 3, 0.25, true, 0.25},
      {"hide then show of one order", true, 3, 0.25, false, 3, 1.0, false, 1.0},
      {"a show of a smaller order", true, 0, 0.0, false, -2, 1.0, false, 1.0},
  };
  for (const Case& c : cases) {
    // Dropping the fader also drops its opacity, so each case starts from fully opaque.
    actor_->fader.reset();
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    if (c.first_hide) Hide(first, c.first_order, true, c.first_target);
    else Show(first, c.first_order, true);
    if (c.second_hide) Hide(second, c.second_order, true, c.second_target);
    else Show(second, c.second_order, true);
    // Asked before any frame has run: being hidden follows from the request in front, not from the
    // opacity reached so far.
    EXPECT_EQ(velkor::Interface::is_hidden(*view_, 5), c.hidden) << c.name;
    // A frame of no length lets the fader update without giving a timed fade any progress.
    Frame(0.0);
    EXPECT_EQ(Opacity(), c.opacity) << c.name;
  }
}

TEST_F(FaderTest, AnInstantHideAppliesInTheFrameOfItsPush) {
  auto owner = std::make_shared<int>(1);
  Hide(owner, 0, true, 0.3);
  ASSERT_NE(actor_->fader, nullptr);
  EXPECT_EQ(Opacity(), 0.3);
  Hide(owner, -1, 0.0, 0.6);
  EXPECT_EQ(Opacity(), 0.6) << "a fade time of 0 is at once too";
}

TEST_F(FaderTest, WithoutATimeTheOrderChoosesThePace) {
  struct Case {
    std::int32_t order;
    fade_spec_t fade;
    double seconds_per_unit;
  };
  // Without a time, order 0 takes 0.15 s and the negative order 0.25 s; a given time wins over
  // both. For the second case, 0.05 s of 0.25 s takes off 0.2 and leaves 0.8.
  const Case cases[] = {{0, false, 0.15}, {-1, false, 0.25}, {5, 0.5, 0.5}, {-3, 2.0, 2.0}};
  for (const Case& c : cases) {
    actor_->fader.reset();
    auto owner = std::make_shared<int>(1);
    Hide(owner, c.order, c.fade);
    Frame(0.05);
    EXPECT_NEAR(Opacity(), 1.0 - 0.05 / c.seconds_per_unit, 1e-12) << c.order;
  }
}

TEST_F(FaderTest, AReleasedHideFadesBackAtTheReleasePaceAndTheFaderGoes) {
  auto owner = std::make_shared<int>(1);
  Hide(owner, 0, true, 0.4);
  ASSERT_EQ(Opacity(), 0.4);
  owner.reset();
  Frame(0.05);
  EXPECT_NEAR(Opacity(), 0.4 + 0.05 / 0.25, 1e-12) << "no request left and no release time: 0.25 s";
  // From 0.6, another 0.2 s at this pace would add 0.8 and reach 1.4, so the exact 1.0 shows that
  // the fade stops at its end.
  Frame(0.2);
  EXPECT_EQ(Opacity(), 1.0);
  ASSERT_NE(actor_->fader, nullptr) << "the fader goes in the frame after it is opaque";
  Frame(0.01);
  EXPECT_EQ(actor_->fader, nullptr);

  auto timed = std::make_shared<int>(2);
  // Half of the 1 s release brings the opacity from 0 to 0.5. The default 0.25 s would already
  // have reached 1.
  Hide(timed, 0, true, 0.0, 1.0);
  Frame(0.01);
  timed.reset();
  Frame(0.5);
  EXPECT_NEAR(Opacity(), 0.5, 1e-12) << "the release of the last request in force sets the pace";
}

TEST_F(FaderTest, TargetsAreClampedAndNaNIsZero) {
  // NaN needs its own case because it compares false with both ends of the range, so a plain clamp
  // could let it through.
  const std::pair<double, double> cases[] = {{kNaN, 0.0}, {1.7, 1.0}, {-0.5, 0.0}, {0.25, 0.25}};
  for (const auto& [target, shown] : cases) {
    actor_->fader.reset();
    auto owner = std::make_shared<int>(1);
    Hide(owner, 0, true, target);
    EXPECT_EQ(Opacity(), shown) << target;
  }
}

TEST_F(FaderTest, ANaNFadeTimeFallsBackToTheDefaultPace) {
  auto owner = std::make_shared<int>(1);
  Hide(owner, 0, kNaN);
  // 0.03 s of the 0.15 s default leaves 0.8, the same as with no time given.
  Frame(0.03);
  EXPECT_NEAR(Opacity(), 1.0 - 0.03 / 0.15, 1e-12);
}

TEST_F(FaderTest, RequestsOfGoneOwnersAreNotPushedAndDeadOnesDropOut) {
  Hide(nullptr, 0, true);
  EXPECT_EQ(actor_->fader, nullptr) << "an empty owner makes no fader";

  auto low = std::make_shared<int>(1);
  auto high = std::make_shared<int>(2);
  Hide(high, 5, true, 0.5);
  Hide(low, -5, true, 0.2);
  EXPECT_EQ(Opacity(), 0.2);
  low.reset();
  // This call has a side effect: it removes expired requests from the front before answering. The
  // size check below depends on it having run first.
  EXPECT_TRUE(actor_->fader->front_is_hide());
  EXPECT_EQ(actor_->fader->requests.size(), 1u) << "the dead front is dropped by the check";
  // One second is ample for the climb from 0.2 to 0.5, and the opacity must stop at the target.
  Frame(1.0);
  EXPECT_EQ(Opacity(), 0.5) << "the remaining request is in force";
}

TEST_F(FaderTest, TheFaderStandsStillInAPausedFrame) {
  auto owner = std::make_shared<int>(1);
  Hide(owner, 0, false);
  // The frame has a dt but no elapsed time. Running, it would have brought the opacity down to
  // 0.8.
  Frame(0.03, false);
  EXPECT_EQ(Opacity(), 1.0);
}

TEST_F(FaderTest, ThePlainHideIsAtOnceAndLiftsAtTheDefaultPace) {
  // Lifting a hide that was never set must not create a fader.
  velkor::Interface::set_plainly_hidden(*actor_, false);
  EXPECT_EQ(actor_->fader, nullptr);
  velkor::Interface::set_plainly_hidden(*actor_, true);
  EXPECT_EQ(Opacity(), 0.0);
  EXPECT_TRUE(velkor::Interface::is_hidden(*view_, 5));
  // Repeating the plain hide must not stack a second request, or a single lift would leave the
  // unit hidden.
  velkor::Interface::set_plainly_hidden(*actor_, true);
  EXPECT_EQ(actor_->fader->requests.size(), 1u);
  velkor::Interface::set_plainly_hidden(*actor_, false);
  EXPECT_FALSE(velkor::Interface::is_hidden(*view_, 5));
  Frame(0.075);
  EXPECT_NEAR(Opacity(), 0.3, 1e-12) << "no request left: 0.25 s";
}

TEST_F(FaderTest, NoActorAndNoFaderAreNotHidden) {
  EXPECT_FALSE(velkor::Interface::is_hidden(*view_, 99));
  EXPECT_FALSE(velkor::Interface::is_hidden(*view_, 5));
  auto owner = std::make_shared<int>(1);
  // This time a fader exists, but a show is in front, so having a fader is not enough to count as
  // hidden.
  Show(owner, 0);
  EXPECT_FALSE(velkor::Interface::is_hidden(*view_, 5));
}

}  // namespace
