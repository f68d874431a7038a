// The click wait: which presses decide and cancel, the pad under a held trigger, the consumed
// press, the filter, the time limit and the forced removal.
#include "interface/hud/click_wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/interface/hud/press_fixture.h"

namespace {

using velkor::Interface::click_wait_t;

// Puts keys, mouse buttons and pad buttons down through the fixture, runs frames and watches how a
// click wait ends. A wait can end by a decision, a cancel, a filter refusal, its time limit or
// removal from the core, and the tests tell these apart by two records: finished_ counts the
// callback and cues_ lists the sounds. A press counts when it goes down after the wait was made,
// so the tests create the wait first and run a frame between push and release.
class ClickWaitTest : public press_test::PressFixture {
 protected:
  std::shared_ptr<click_wait_t> Wait(double time_limit = click_wait_t::no_time_limit,
                                     click_wait_t::filter_t filter = {}) {
    return velkor::pre_shared::make<click_wait_t>(core_.get(), [this] { ++finished_; }, std::move(filter),
                                                  time_limit);
  }
  // The tests often hold their own shared pointer, which stays valid after the wait has ended. The
  // node's owner is therefore what tells a running wait from a finished one.
  static bool Waiting(const click_wait_t& wait) { return static_cast<const velkor::suicider::node_t&>(wait).owner != nullptr; }

  int finished_ = 0;
};

struct press_t {
  const char* name;
  // The running test is passed in because the pad entries call Pad on it, while the key and mouse
  // entries need no instance.
  std::function<void(ClickWaitTest&, bool down)> press;
  const char* cue;  // null: neither decides nor cancels
};

TEST_F(ClickWaitTest, EachConfirmAndCancelPressEndsTheWaitWithItsSoundAndHoldsInputOff) {
  const auto key = [](std::uint32_t code) {
    return [code](ClickWaitTest&, bool down) { Key(code, down); };
  };
  const auto mouse = [](std::uint32_t button) {
    return [button](ClickWaitTest&, bool down) { Mouse(button, down); };
  };
  const auto pad = [](std::uint32_t button) {
    return [button](ClickWaitTest& test, bool down) { test.Pad(button, down); };
  };
  const press_t presses[] = {
      {"Enter", key(0x0D), "se001"},      {"keypad Enter", [](ClickWaitTest&, bool down) { KeypadEnter(down); }, "se001"}, {"left button", mouse(0), "se001"},
      {"pad 1", pad(1), "se001"},         {"pad 4", pad(4), "se001"},           {"Escape", key(0x1B), "se002"},
      {"Backspace", key(0x08), "se002"}, {"Space", key(0x20), "se002"},        {"right button", mouse(1), "se002"},
      {"pad 2", pad(2), "se002"},         {"pad 3", pad(3), "se002"},           {"A key", key(0x41), nullptr},
  };
  for (const press_t& p : presses) {
    SCOPED_TRACE(p.name);
    finished_ = 0;
    cues_.clear();
    // A wait that ended leaves input held off. Both fields are put back so that the hold from one
    // case does not swallow the press of the next.
    core_->state->suppress_input = false;
    core_->state->settle = 0.0;
    const auto wait = Wait();
    p.press(*this, true);
    // The frame returns whether the press is still fresh after the nodes have run, which is false
    // once the wait has taken it.
    const bool fresh = Frame();
    p.press(*this, false);
    Frame();
    if (p.cue == nullptr) {
      EXPECT_TRUE(Waiting(*wait));
      EXPECT_TRUE(fresh);
      EXPECT_TRUE(cues_.empty());
      // The A key leaves the wait running, and it would hear the presses of a later case and count
      // in finished_ again, so it is removed here.
      core_->owned->clear();
      continue;
    }
    EXPECT_FALSE(Waiting(*wait));
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(cues_, std::vector<std::string>{p.cue});
    EXPECT_FALSE(fresh) << "the press is consumed";
    EXPECT_TRUE(HeldOff());
  }
}

TEST_F(ClickWaitTest, APressHeldFromBeforeTheWaitDoesNotEndItButTheNextPushDoes) {
  Key(0x0D, true);
  // This frame takes in the push before the wait exists, so the wait meets Enter as a key already
  // down. It needs the release and a second push.
  Frame();
  const auto wait = Wait();
  Frame();
  EXPECT_TRUE(Waiting(*wait));
  Key(0x0D, false);
  Frame();
  Key(0x0D, true);
  Frame();
  EXPECT_FALSE(Waiting(*wait));
  EXPECT_EQ(finished_, 1);
}

TEST_F(ClickWaitTest, DecideAndCancelInOneFrameCountAsDecide) {
  const auto wait = Wait();
  // Escape goes down first but both arrive in the same frame, so the order of the pushes does not
  // give cancel the lead.
  Key(0x1B, true);
  Key(0x0D, true);
  Frame();
  EXPECT_EQ(cues_, std::vector<std::string>{"se001"});
  EXPECT_EQ(finished_, 1);
}

TEST_F(ClickWaitTest, UnderAHeldPadTriggerPadButtonsDoNothingWhileKeysAndMouseStillCount) {
  const auto wait = Wait();
  HoldTrigger(true);
  Frame();
  // Makes sure the trigger really registers, since otherwise a pad press ending the wait would
  // look like a fault in the wait.
  ASSERT_NE(DIApplication::GetTriggerState(), 0);
  for (std::uint32_t button : {1u, 2u, 3u, 4u}) {
    Pad(button, true);
    Frame();
    Pad(button, false);
    Frame();
  }
  EXPECT_TRUE(Waiting(*wait));
  Mouse(1, true);
  Frame();
  EXPECT_FALSE(Waiting(*wait));
  EXPECT_EQ(cues_, std::vector<std::string>{"se002"});
}

TEST_F(ClickWaitTest, APressAnEarlierNodeConsumedLeavesTheWaitRunning) {
  const auto wait = Wait();
  Key(0x0D, true);
  Frame(1.0 / 60.0, true, true, /*fresh=*/false);
  EXPECT_TRUE(Waiting(*wait));
  EXPECT_TRUE(cues_.empty());
}

TEST_F(ClickWaitTest, AFilterRefusalEndsTheWaitWithoutItsCallbackOrSound) {
  int asked = 0;
  // The filter accepts the first frame and refuses the second, the same frame in which Enter
  // arrives. The refusal therefore has to win over a valid decision.
  const auto wait = Wait(click_wait_t::no_time_limit, [&asked](const velkor::inputter::state_t&) {
    return ++asked < 2;
  });
  Frame();
  EXPECT_TRUE(Waiting(*wait));
  Key(0x0D, true);
  Frame();
  EXPECT_FALSE(Waiting(*wait));
  EXPECT_EQ(finished_, 0);
  EXPECT_TRUE(cues_.empty());
  EXPECT_FALSE(HeldOff());
}

TEST_F(ClickWaitTest, TheTimeLimitRunsOnlyWhileTimeRunsAndEndsInAFrameThatMayFinish) {
  const auto wait = Wait(0.05);
  // Of the 0.05 seconds this leaves 0.01. The stopped frame takes nothing, and the unfocused one
  // uses up the rest but may not finish. The last frame adds no time and only supplies the
  // permission to end.
  Frame(0.04);
  EXPECT_TRUE(Waiting(*wait));
  Frame(0.04, /*running=*/false);
  EXPECT_TRUE(Waiting(*wait)) << "time stood";
  Frame(0.04, true, /*focused=*/false);
  EXPECT_TRUE(Waiting(*wait)) << "out of time, but the frame may not finish";
  Frame(0.0, false, true);
  EXPECT_FALSE(Waiting(*wait));
  EXPECT_EQ(finished_, 1);
  EXPECT_TRUE(cues_.empty());
}

TEST_F(ClickWaitTest, ALimitOfZeroEndsAtTheFirstFrameThatMayFinishEvenWithTimeStanding) {
  // Zero means a limit already used up, not the lack of one, so no elapsed time is needed.
  const auto wait = Wait(0.0);
  Frame(0.0, /*running=*/false);
  EXPECT_FALSE(Waiting(*wait));
  EXPECT_EQ(finished_, 1);
}

TEST_F(ClickWaitTest, WithoutALimitTheWaitOutlastsAnyTime) {
  const auto wait = Wait();
  Frame(1e300);
  Frame(1e300);
  EXPECT_TRUE(Waiting(*wait));
}

TEST_F(ClickWaitTest, ClearingTheCoreRemovesTheWaitWithoutItsCallback) {
  // The returned shared pointer dies with this statement, which leaves the core's hold as the one
  // keeping the wait alive.
  std::weak_ptr<click_wait_t> weak = Wait();
  core_->owned->clear();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(finished_, 0);
}

TEST_F(ClickWaitTest, TheCoreHoldsTheWaitUntilItsSafePointWhileTheCallbackRuns) {
  std::weak_ptr<click_wait_t> weak;
  bool held_in_callback = false;
  // The weak pointer is filled only after construction, so the callback captures it by reference
  // and reads it during the frame. The zero limit makes that first frame end the wait. During the
  // callback the core's deferred list is not empty and the wait is alive, and by the end of the
  // frame it is gone.
  weak = velkor::pre_shared::make<click_wait_t>(
      core_.get(), [&] { held_in_callback = !weak.expired() && !core_->deferred.empty(); }, click_wait_t::filter_t{},
      0.0);
  Frame();
  EXPECT_TRUE(held_in_callback);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
