// The script step queue: its life token, continuations and script starts, with a fake script
// host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/core/has_adv.h"
#include "vlib/files/resource_names.h"
#include "tests/scene/core_fixture.h"

namespace {

using velkor::core::has_adv_t;

// Adds a step queue to the core fixture and gives up the fixture's own token, so whether the mode
// lives on depends on the token the queue takes.
class StepQueueTest : public scene_test::CoreTest {
 protected:
  void SetUp() override {
    // Has to be in place before the queue is made and primed, because the queue picks up this path
    // as its own script.
    fakes_.script.default_script = "script\\chapter1.scb";
    CoreTest::SetUp();
    queue_ = std::make_unique<has_adv_t>(core_.get());
    core_->has_adv = queue_.get();
    prime();
    token_.reset();  // the queue's token alone keeps the mode alive
  }
  void TearDown() override {
    // The core is unlinked before the queue dies so that it never points at a destroyed queue, and
    // the queue goes before the base class tears the core down.
    core_->has_adv = nullptr;
    queue_.reset();
    CoreTest::TearDown();
  }
  // Queues a step whose two callbacks write "before" and "after" with its name. They capture the
  // raw pointers, so name should be a literal and the log must outlive the step.
  void queue(const char* script, const char* label, std::vector<std::string>* log, const char* name) {
    has_adv_t::step_t step;
    step.script = script;
    step.label = label;
    step.before = [log, name] { log->push_back(std::string("before ") + name); };
    step.after = [log, name] { log->push_back(std::string("after ") + name); };
    queue_->steps.push_back(std::move(step));
  }
  // Destroying the queue runs a pending continuation, which writes here. TearDown does that after
  // the test body has returned, when a log local to the test would be gone.
  std::vector<std::string> log_;  // outlives the queue's continuations
  std::unique_ptr<has_adv_t> queue_;
};

// Each advance on top first finishes the previous step and then starts the next. The first one
// starts "one"; while a process lies above, nothing moves; the third runs "after one" and goes
// straight on to "before two".
TEST_F(StepQueueTest, QueuedStepStartsItsScriptAndTheNextStepWaitsForTheScriptToReturn) {
  std::vector<std::string>& log = log_;
  queue("", "intro", &log, "one");
  queue("event", "", &log, "two");
  EXPECT_EQ(queue_->script, "script\\chapter1.scb");
  core_->advance_step(process_.get(), false, 0.02);
  EXPECT_EQ(fakes_.script.calls, (std::vector<std::string>{"script\\chapter1.scb|intro"}));
  EXPECT_TRUE(queue_->started);
  EXPECT_EQ(log, (std::vector<std::string>{"before one"}));
  ASSERT_NE(queue_->token, nullptr);
  // The core's life keeps weak references, so the queue's token counts for as long as the queue
  // itself holds it.
  EXPECT_EQ(core_->life->tokens.back().lock(), queue_->token);
  ASSERT_FALSE(recorder_->passes.empty());
  EXPECT_FALSE(recorder_->passes.back().focused) << "the started script takes the focus";

  {
    // Constructing the process puts it on top of process_, which is what makes the second step
    // wait. Leaving this block takes it off again.
    CProcess script("Script");  // the scenario player runs
    core_->advance_step(process_.get(), false, 0.02);
    EXPECT_TRUE(core_->draw_step(process_.get())) << "the token keeps the mode alive";
    EXPECT_EQ(fakes_.script.calls.size(), 1u);
  }
  core_->advance_step(process_.get(), false, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"before one", "after one", "before two"}));
  // A script named by a step is resolved through GetResourcePathA, whereas the queue's default
  // script was passed on as it stood.
  EXPECT_EQ(fakes_.script.calls.back(), std::string(GetResourcePathA(6, "event")) + "|");
}

// The advance starts the sole step and leaves the queue empty. A draw under another process keeps
// the token; the first draw back on top drops it and returns false, which ends the mode.
TEST_F(StepQueueTest, EmptyQueueReleasesTheTokenAtTheFirstDrawOnTopAndSwallowsInput) {
  std::vector<std::string>& log = log_;
  queue("", "a", &log, "one");
  core_->state->foreground = true;
  core_->advance_step(process_.get(), false, 0.02);
  {
    CProcess script("Script");
    EXPECT_TRUE(core_->draw_step(process_.get())) << "not on top: the token stays";
  }
  // Cleared by hand so that the true value checked below can come from nothing but the draw.
  core_->state->suppress_input = false;
  EXPECT_FALSE(core_->draw_step(process_.get()));
  EXPECT_EQ(queue_->token, nullptr);
  EXPECT_TRUE(core_->state->suppress_input);
}

TEST_F(StepQueueTest, StepsQueuedWhileAnotherProcessIsOnTopTakeATokenButDoNotRun) {
  std::vector<std::string>& log = log_;
  CProcess other("SystemMenu");
  queue("", "a", &log, "one");
  // The draw takes a token as soon as steps are waiting, even under another process, so the mode
  // survives until they can run. The advance after it starts none of them.
  EXPECT_TRUE(core_->draw_step(process_.get()));
  EXPECT_NE(queue_->token, nullptr);
  core_->advance_step(process_.get(), false, 0.02);
  EXPECT_TRUE(fakes_.script.calls.empty());
}

TEST_F(StepQueueTest, FailedStartsConsumeStepsUntilOneStartsAndSkipAndAutoAreSwitchedOffFirst) {
  std::vector<std::string>& log = log_;
  queue("broken", "", &log, "one");
  queue("", "ok", &log, "two");
  fakes_.script.skip_mode = true;
  int attempts = 0;
  fakes_.script.start_succeeds = false;
  velkor::scene_links::script_links_t links;
  // The first start fails and the second succeeds, so a single run_next_step call uses up both
  // steps and still returns true.
  links.call_script = [&](const char*, const char*) { return ++attempts == 2; };
  links.skip_mode_on = [&] { return fakes_.script.skip_mode; };
  links.toggle_skip = [&] { fakes_.script.skip_mode = !fakes_.script.skip_mode; };
  links.clear_auto_mode = [&] { log.push_back("auto off"); };
  velkor::scene_links::set_script_links(links);
  EXPECT_TRUE(velkor::core::run_next_step(*queue_));
  EXPECT_EQ(attempts, 2);
  EXPECT_FALSE(fakes_.script.skip_mode);
  // "after one" is absent: unlike a step dropped for a missing label, a step whose start fails
  // does not have its continuation run here. "auto off" appears once per attempt.
  EXPECT_EQ(log, (std::vector<std::string>{"before one", "auto off", "before two", "auto off"}));
  EXPECT_TRUE(queue_->steps.empty());
  // Drops the continuation of the step that did start; the queue's destructor would otherwise run
  // it.
  queue_->continuation = nullptr;
}

TEST_F(StepQueueTest, AStepWhoseLabelTheScriptLacksIsDroppedAndItsContinuationRunsAtOnce) {
  std::vector<std::string>& log = log_;
  queue("", "missing", &log, "one");
  queue("", "ok", &log, "two");
  velkor::scene_links::script_links_t links;
  // This is the one link given here. The fake's call_script stays in force, as the recorded call
  // checked below shows.
  links.has_label = [](const char*, const char* label) { return std::string(label) != "missing"; };
  velkor::scene_links::set_script_links(links);
  EXPECT_TRUE(velkor::core::run_next_step(*queue_));
  // Step one has no script to wait for, so its "after" follows its "before" directly and the same
  // call moves on to step two.
  EXPECT_EQ(log, (std::vector<std::string>{"before one", "after one", "before two"}));
  EXPECT_EQ(fakes_.script.calls.size(), 1u) << "only the label the script has is called";
  queue_->continuation = nullptr;
}

TEST_F(StepQueueTest, EmptyDefaultScriptLetsTheHostTakeItsTopFrame) {
  std::vector<std::string>& log = log_;
  queue_->script = "";
  queue("", "label", &log, "one");
  EXPECT_TRUE(velkor::core::run_next_step(*queue_));
  // With no script named by the step or by the queue the host receives a null path, which the fake
  // writes as "(null)".
  EXPECT_EQ(fakes_.script.calls, (std::vector<std::string>{"(null)|label"}));
}

TEST_F(StepQueueTest, ContinuationRunsAtTheNextFocusedStepAndAtDestruction) {
  std::vector<std::string>& log = log_;
  queue_->continuation = [&] { log.push_back("continued"); };
  core_->advance_step(process_.get(), true, 0.02);  // held: not focused
  EXPECT_TRUE(log.empty());
  core_->advance_step(process_.get(), false, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"continued"}));

  queue_->continuation = [&] { log.push_back("at the end"); };
  // Unlinked first, because the core would otherwise keep a pointer to the deleted queue. TearDown
  // repeats both lines, which does nothing the second time.
  core_->has_adv = nullptr;
  queue_.reset();
  EXPECT_EQ(log.back(), "at the end");
}

TEST_F(StepQueueTest, ContinuationThatStartsAProcessStillLetsTheNextStepRun) {
  std::vector<std::string>& log = log_;
  std::unique_ptr<CProcess> started;
  // The new process goes on top in the middle of the advance. The step queued below must still
  // start in that same advance, although process_ is no longer the top by then.
  queue_->continuation = [&] { started = std::make_unique<CProcess>("Script"); };
  queue("", "next", &log, "one");
  core_->advance_step(process_.get(), false, 0.02);
  EXPECT_EQ(fakes_.script.calls.size(), 1u);
  started.reset();
}

// Making and destroying a queue each collect garbage once, giving 1 and then 2. With no host state
// neither does, so the count stays at 2. The queue also accepts a null core here.
TEST(StepQueue, HostStateIsCollectedAtConstructionAndDestruction) {
  scene_test::ScopedFakes fakes;
  int lua = 0;
  fakes.script.state = &lua;
  {
    has_adv_t queue(nullptr);
    EXPECT_EQ(queue.lua_state, &lua);
    EXPECT_EQ(fakes.script.collections, 1);
  }
  EXPECT_EQ(fakes.script.collections, 2);
  fakes.script.state = nullptr;
  { has_adv_t queue(nullptr); }
  EXPECT_EQ(fakes.script.collections, 2);
}

}  // namespace

namespace {

TEST_F(StepQueueTest, TheScriptStateIsLiveOnlyWhileTheHostStillRunsIt) {
  int state = 0;
  int later_state = 0;
  fakes_.script.state = &state;
  // A separate queue is needed because the fixture's was made before the fake had a state. The
  // holder remembers the state it was made under and returns it only while the host still reports
  // that same pointer.
  const has_adv_t holder(core_.get());
  EXPECT_EQ(holder.live_lua_state(), &state);
  fakes_.script.state = nullptr;
  EXPECT_EQ(holder.live_lua_state(), nullptr) << "the host was closed";
  fakes_.script.state = &later_state;
  EXPECT_EQ(holder.live_lua_state(), nullptr) << "a later host's state is not the one the holder was made under";
}

}  // namespace
