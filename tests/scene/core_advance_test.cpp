// The core's advance step: mode time, the frame state, timers, the booster's sub-steps.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/scene/core_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using scene_test::CoreTest;

// Runs advance_step with chosen frame lengths and checks the state that reaches the recorder node.
// The fake shell and input decide activity, focus, skipping and frame numbers, and the core turns
// them into dt, elapsed and the flags. Most tests call prime() first, since the first positive
// step of a run counts as zero time and uses up skip_once. The later tests follow the booster,
// which splits a frame into several passes, from its request through parking to its release in
// draw_step.
TEST_F(CoreTest, FirstPositiveStepOfARunTakesZeroTime) {
  EXPECT_EQ(step(0.0).elapsed, 0.0);
  EXPECT_TRUE(core_->state->skip_once) << "a zero step does not use the skip";
  EXPECT_EQ(step(0.02).elapsed, 0.0);
  EXPECT_DOUBLE_EQ(step(0.02).elapsed, 0.02);
}

TEST_F(CoreTest, FrameStateOfANormalFocusedStep) {
  prime();
  fakes_.input.frame = 7;
  // step() empties the recorder before it runs and returns a reference into it, so s has to be
  // read before the next step.
  const auto& s = step(0.02);
  EXPECT_DOUBLE_EQ(s.dt, 0.02);
  EXPECT_DOUBLE_EQ(s.elapsed, 0.02);
  EXPECT_TRUE(s.active);
  EXPECT_TRUE(s.topmost);
  EXPECT_TRUE(s.running);
  EXPECT_TRUE(s.focused);
  EXPECT_FALSE(s.held);
  EXPECT_FALSE(s.boosted);
  EXPECT_TRUE(s.fresh);
  EXPECT_EQ(s.inputs, core_->inputs.get());
  EXPECT_EQ(s.cursor, core_->cursor);
  EXPECT_EQ(recorder_->inputs.size(), 1u) << "one input pass before the advance";
  EXPECT_EQ(core_->state->current_state, nullptr);
  // Two steps in the same input frame: the second is not fresh.
  EXPECT_FALSE(step(0.02).fresh);
  // Freshness follows the input frame number: the first step in frame 7 is fresh, the second is
  // not, and frame 8 is fresh again.
  fakes_.input.frame = 8;
  EXPECT_TRUE(step(0.02).fresh);
}

TEST_F(CoreTest, HeldStepRunsTimeWithoutFocus) {
  prime();
  // A held step keeps running true but passes no elapsed time, and it gets neither focus nor fresh
  // input.
  const auto& s = step(0.02, true);
  EXPECT_TRUE(s.running);
  EXPECT_EQ(s.elapsed, 0.0);
  EXPECT_FALSE(s.focused);
  EXPECT_FALSE(s.fresh);
  EXPECT_TRUE(s.held);
}

TEST_F(CoreTest, TimeStopsForAnInactiveProcessAPausedWindowOrAnOpenSystemMenu) {
  prime();
  process_->active = 0;
  EXPECT_FALSE(step(0.02).running);
  process_->active = 1;
  fakes_.shell.active = nullptr;
  EXPECT_TRUE(step(0.02).running) << "inactive window without PauseInactive";
  // An inactive window alone does not stop time; it takes this setting as well.
  fakes_.shell.pause_inactive = true;
  const auto& paused = step(0.02);
  EXPECT_FALSE(paused.running);
  EXPECT_FALSE(paused.active);
  EXPECT_EQ(paused.elapsed, 0.0);
  // The window is made active again so that the open menu is the only thing left that can stop
  // time.
  fakes_.shell.active = scene_test::FakeMainWindow();
  fakes_.shell.toplevel_menus = 1;
  EXPECT_FALSE(step(0.02).running);
}

TEST_F(CoreTest, SkipKeyAndTimeScaleWithBoostFactorAndBlockers) {
  prime();
  core_->state->time_scale = 0.5;
  fakes_.input.skip = true;
  const auto& boosted = step(0.02);
  // 0.02 x 5 x 0.5 = 0.05: the boost factor and the time scale multiply.
  EXPECT_DOUBLE_EQ(boosted.dt, 0.02 * 5.0 * 0.5);
  EXPECT_TRUE(boosted.boosted);
  EXPECT_TRUE(core_->state->boosted);

  auto blocker = std::make_shared<int>(0);
  // The state does not keep the blocker alive. Releasing the last owner below is what lifts the
  // block.
  core_->state->add_boost_blocker(blocker);
  const auto& blocked = step(0.02);
  // Only the boost is blocked; the time scale still applies, giving 0.01.
  EXPECT_DOUBLE_EQ(blocked.dt, 0.02 * 0.5);
  EXPECT_FALSE(blocked.boosted);
  blocker.reset();
  EXPECT_DOUBLE_EQ(step(0.02).dt, 0.02 * 2.5);
  EXPECT_TRUE(core_->state->boost_blockers.empty());

  // Another process on top: no speed-up, no scaling, no focus.
  CProcess script("Script");
  // The new process now tops the stack, so dt stays 0.02 although the skip key is still down and
  // the time scale is still 0.5.
  const auto& below = step(0.02);
  EXPECT_DOUBLE_EQ(below.dt, 0.02);
  EXPECT_FALSE(below.topmost);
  EXPECT_FALSE(below.focused);
}

TEST_F(CoreTest, OnBoostHearsEveryChangeOfTheBoostState) {
  struct Mode : velkor::core::core_t {
    using core_t::core_t;
    // Logs each call, so a notification without a change would show up as an extra entry.
    void on_boost(bool on) override { changes.push_back(on); }
    double boost_factor() override { return 1.0; }
    std::vector<bool> changes;
  };
  // This mode shares its state object with core_, so clearing skip_once here serves both.
  auto mode = velkor::pre_shared::make<Mode>(nullptr, nullptr);
  mode->state->skip_once = false;
  fakes_.input.skip = true;
  mode->advance_step(process_.get(), false, 0.02);
  EXPECT_TRUE(mode->changes.empty()) << "a factor of 1 does not boost";
  fakes_.input.skip = true;
  // core_ has a factor above 1, so its step turns the shared boosted flag on without telling mode.
  // When mode steps with the key up, it sees the flag go from true to false and hears exactly one
  // change.
  core_->advance_step(process_.get(), false, 0.02);
  fakes_.input.skip = false;
  mode->advance_step(process_.get(), false, 0.02);
  EXPECT_EQ(mode->changes, (std::vector<bool>{false}));
}

TEST_F(CoreTest, PauserStopsTimeAndInputButLeavesElapsed) {
  prime();
  auto pauser = std::make_shared<int>(0);
  core_->state->pauser = pauser;
  const auto& s = step(0.02);
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(s.focused);
  EXPECT_FALSE(s.fresh);
  EXPECT_DOUBLE_EQ(s.elapsed, 0.02);
  // The state watches the pauser without owning it, so releasing it resumes time with no further
  // call.
  pauser.reset();
  EXPECT_TRUE(step(0.02).running);
}

TEST_F(CoreTest, InputIsNotFreshForAQuarterSecondAfterActivation) {
  prime();
  // Message 0x0006 is WM_ACTIVATE, with 1 for activated and 0 for deactivated.
  core_->on_message(scene_test::FakeMainWindow(), 0x0006, 1, 0);
  std::vector<bool> fresh;
  for (int i = 0; i < 4; ++i) {
    // A new input frame each time, so that a repeated frame cannot be the reason for stale input.
    ++fakes_.input.frame;
    fresh.push_back(step(0.1).fresh);
  }
  // The wait of 0.25 is used up in steps of 0.1: 0.25, 0.15 and 0.05 are still left at the first
  // three, and the fourth is fresh.
  EXPECT_EQ(fresh, (std::vector<bool>{false, false, false, true}));

  core_->on_message(scene_test::FakeMainWindow(), 0x0006, 0, 0);
  ++fakes_.input.frame;
  // The suppression lasts for one step and then clears itself.
  EXPECT_FALSE(step(0.1).active) << "suppressed although the main window is active";
  ++fakes_.input.frame;
  EXPECT_TRUE(step(0.1).active);
}

TEST_F(CoreTest, SwallowInputDuringAStepClearsFreshOfThatStep) {
  prime();
  core_->state->foreground = true;
  bool fresh_after = true;
  // The recorder copies the state before it calls the action, so the change has to be read from s,
  // the live state, and not from the recorded pass.
  recorder_->action = [&](const velkor::inputter::state_t& s) {
    core_->swallow_input();
    fresh_after = s.fresh;
  };
  step(0.02);
  EXPECT_FALSE(fresh_after);
  EXPECT_TRUE(core_->state->suppress_input);
  EXPECT_DOUBLE_EQ(core_->state->settle, 0.25);
}

TEST_F(CoreTest, TimerReleasesItsObjectInTheStepAfterItsTimeRanOut) {
  auto object = std::make_shared<int>(0);
  std::weak_ptr<int> watch = object;
  // Moved in, so the timer list is the only owner and watch shows exactly when it lets go.
  core_->timed.push_back({0.1, std::move(object)});
  step(0.1);
  // NaN marks a timer that has run out. Its object survives this step and is released by the next
  // one, even one of zero length.
  EXPECT_TRUE(std::isnan(core_->timed[0].remaining));
  EXPECT_FALSE(watch.expired());
  step(0.0);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(core_->timed.empty());
}

TEST_F(CoreTest, BoosterSplitsALongFrameIntoSubStepsThenRunsTheFinalInputPass) {
  prime();
  core_->boost(1.0);
  int pass = 0;
  recorder_->action = [&](const velkor::inputter::state_t&) {
    // The counter goes on past 3, so the extra round is asked for once only.
    if (++pass == 3) core_->again = true;  // one zero-time round follows
  };
  step(0.05);
  ASSERT_EQ(recorder_->passes.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    // 0.05 is cut into three equal parts of about 0.0167.
    EXPECT_EQ(recorder_->passes[i].dt, 0.05 / 3) << i;
    EXPECT_EQ(recorder_->passes[i].elapsed, 0.05 / 3) << i;
  }
  // The extra round carries the smallest positive normal double instead of zero, so its time is
  // still greater than zero.
  EXPECT_EQ(recorder_->passes[3].dt, DBL_MIN);
  EXPECT_EQ(recorder_->passes[3].elapsed, DBL_MIN);
  // The first sub-step does not poll again; the second, the third and the extra round do.
  EXPECT_EQ(fakes_.input.polls, 3) << "two sub-steps and the zero-time round poll again";
  EXPECT_EQ(fakes_.input.clock, 4 * DBL_MIN) << "the final input pass moves the clock without polling";
  EXPECT_EQ(recorder_->inputs.size(), 5u) << "one input pass per pass and the final one";

  step(0.001);
  ASSERT_EQ(recorder_->passes.size(), 2u);
  // Even a frame this short is cut in two, 0.0005 each.
  EXPECT_EQ(recorder_->passes[0].dt, 0.001 / 2);
}

TEST_F(CoreTest, RepolledPadSystemButtonPostsTheSystemMenuCommand) {
  prime();
  core_->boost(1.0);
  fakes_.input.pad_system = true;
  step(0.05);
  EXPECT_EQ(fakes_.shell.system_menu_posts, 3) << "two sub-step polls and the final input pass";
}

TEST_F(CoreTest, BoosterParksItselfWhenDoneAndGoesAfterTheNextDraw) {
  prime();
  core_->boost(0.05);
  std::weak_ptr<velkor::core::core_t::advance_booster_t> booster = core_->booster;
  // 0.05 - 0.04 leaves 0.01, so the booster outlives this step and finishes in the next.
  step(0.04);
  EXPECT_FALSE(booster.expired());
  step(0.04);
  EXPECT_FALSE(booster.expired()) << "parked in deferred";
  // It has already left its owner; only the deferred list keeps it alive until the draw.
  EXPECT_EQ(booster.lock()->velkor::suicider::node_t::owner, nullptr);
  ASSERT_FALSE(core_->deferred.empty());
  for (const auto& parked : core_->deferred) EXPECT_EQ(parked, booster.lock());
  EXPECT_TRUE(core_->draw_step(process_.get()));
  EXPECT_TRUE(booster.expired());
}

TEST_F(CoreTest, BoostRequestsExtendACountingBoosterOrReplaceAParkedOne) {
  prime();
  core_->boost(0.1);
  // Holding the booster keeps its address from being reused, so the later comparison with its
  // replacement means something.
  auto first = core_->booster.lock();
  core_->boost(0.5);
  EXPECT_EQ(core_->booster.lock(), first);
  EXPECT_DOUBLE_EQ(first->remaining, 0.5);
  // A shorter request does not cut the remaining time: 0.5 stays.
  core_->boost(0.2);
  EXPECT_DOUBLE_EQ(first->remaining, 0.5);
  first->remaining = 0.0;
  step(0.02);  // parks it
  core_->boost(0.3);
  EXPECT_NE(core_->booster.lock(), first);
  EXPECT_DOUBLE_EQ(core_->booster.lock()->remaining, 0.3);
}

TEST_F(CoreTest, AWarmBoostAfterAReleasedOneAllocatesNothing) {
  prime();
  // One full life of a booster: requested, run down in two steps, parked and released by the draw.
  const auto boost_until_released = [&] {
    core_->boost(0.05);
    std::weak_ptr<velkor::core::core_t::advance_booster_t> booster = core_->booster;
    step(0.04);
    step(0.04);
    EXPECT_TRUE(core_->draw_step(process_.get()));
    return booster.expired();
  };
  ASSERT_TRUE(boost_until_released());
  // Created after the warm-up run, so the first booster's allocations are not counted.
  const test_support::AllocationCount allocations;
  core_->boost(0.05);
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_DOUBLE_EQ(core_->booster.lock()->remaining, 0.05);
}

TEST_F(CoreTest, WarmBoostBlockersComingAndGoingAllocateNothing) {
  std::vector<std::shared_ptr<int>> blockers;
  // All blockers are made up front, which keeps their own allocations out of the count.
  for (int i = 0; i < 100; ++i) blockers.push_back(std::make_shared<int>(i));
  // One blocker a turn, gone before the next: more turns than a queue keeps in one block.
  const auto turns = [&](int first, int count) {
    for (int i = first; i < first + count; ++i) {
      core_->state->add_boost_blocker(blockers[i]);
      EXPECT_TRUE(core_->state->boost_blocked());
      blockers[i].reset();
      EXPECT_FALSE(core_->state->boost_blocked());
    }
  };
  // The first 50 turns are the warm-up, and the next 50 must manage with the memory already there.
  turns(0, 50);
  const test_support::AllocationCount allocations;
  turns(50, 50);
  EXPECT_EQ(allocations.count(), 0);
}

}  // namespace
