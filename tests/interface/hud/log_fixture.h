#pragma once
// A cockpit over a battle core without a battle view, for the log strip and the history: frames
// of the core's advancers run under a chosen elapsed time.
#include <gtest/gtest.h>

#include <memory>

#include "interface/hud/cockpit.h"
#include "interface/hud/dynamic_log.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "scene/node/pre_shared.h"
#include "widget/screen_box.h"

namespace log_test {

class LogFixture {
 protected:
  LogFixture() {
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    cockpit_ = std::make_shared<velkor::Interface::cockpit_t>(nullptr);
    cockpit_->core = core_.get();
  }
  ~LogFixture() {
    cockpit_.reset();
    core_.reset();
    velkor::widget::game_screen_flag = saved_screen_flag_;
  }

  void Line(const char* text, std::int32_t key = 1, std::weak_ptr<const void> pin = {}) {
    cockpit_->add_log_line(key, 0, text, std::move(pin));
  }
  // One frame of the core's advancers with time running.
  void Frame(double elapsed) {
    velkor::inputter::state_t state;
    state.running = true;
    state.dt = elapsed;
    state.elapsed = elapsed;
    core_->advancers->advance_all(state);
  }
  // Frames of `step` seconds until `seconds` have passed.
  void Pass(double seconds, double step = 0.125) {
    for (double passed = 0.0; passed < seconds; passed += step) Frame(step);
  }
  std::shared_ptr<velkor::Interface::dynamic_log_t> Log() const { return cockpit_->running_log.lock(); }
  std::vector<double> Slots() const {
    std::vector<double> slots;
    if (const auto log = Log())
      for (const auto& line : log->lines()) slots.push_back(line.slot);
    return slots;
  }

  bool saved_screen_flag_ = velkor::widget::game_screen_flag;
  std::shared_ptr<velkor::core::core_t> core_;
  std::shared_ptr<velkor::Interface::cockpit_t> cockpit_;
};

}  // namespace log_test
