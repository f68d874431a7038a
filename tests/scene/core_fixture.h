#pragma once
// A game mode on a core with the fake shell and input: a process on the stack, a life token, and
// a recorder node that keeps the frame state of every pass.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "scene/core/core.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "tests/scene/scene_fakes.h"

namespace scene_test {

class StateRecorder : public velkor::advancer::node_t, public velkor::inputter::node_t {
 public:
  void advance(const velkor::inputter::state_t& state) override {
    passes.push_back(state);
    if (action) action(state);
  }
  void input(const velkor::inputter::state_t& state) override { inputs.push_back(state); }

  std::vector<velkor::inputter::state_t> passes;
  std::vector<velkor::inputter::state_t> inputs;
  std::function<void(const velkor::inputter::state_t&)> action;
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ProcessStack().empty());
    process_ = std::make_unique<CProcess>("Camp");
    core_ = make_core();
    token_ = std::make_shared<int>(1);
    core_->life->tokens.push_back(token_);
    recorder_ = std::make_shared<StateRecorder>();
    core_->advancers->insert(std::static_pointer_cast<velkor::advancer::node_t>(recorder_));
    core_->inputs->insert(std::static_pointer_cast<velkor::inputter::node_t>(recorder_));
  }
  void TearDown() override {
    recorder_.reset();
    core_.reset();
    process_.reset();
    EXPECT_TRUE(ProcessStack().empty());
  }

  std::shared_ptr<velkor::core::core_t> make_core() {
    return velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  }
  // One step that is not the mode's very first (that one runs with zero time).
  void prime() {
    core_->state->skip_once = false;
  }
  const velkor::inputter::state_t& step(double dt, bool held = false) {
    recorder_->passes.clear();
    recorder_->inputs.clear();
    core_->advance_step(process_.get(), held, dt);
    EXPECT_FALSE(recorder_->passes.empty());
    return recorder_->passes.back();
  }

  ScopedFakes fakes_;
  std::unique_ptr<CProcess> process_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::shared_ptr<int> token_;
  std::shared_ptr<StateRecorder> recorder_;
};

}  // namespace scene_test
