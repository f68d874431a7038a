#pragma once
// A battle view on a bare core: the view state, its facade and a script event queue, advanced
// frame by frame through the core's advancers with a frame state the test chooses.
#include <gtest/gtest.h>

#include <memory>

#include "interface/view/implement.h"
#include "interface/view/view_facade.h"
#include "scene/core/core.h"
#include "scene/core/has_adv.h"
#include "tests/scene/scene_fakes.h"

namespace view_test {

class ViewFixture : public ::testing::Test {
 protected:
  ViewFixture()
      : core_(velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr)),
        script_events_(core_.get()),
        facade_(std::make_unique<velkor::Interface::view_facade_t>(
            velkor::Interface::implement_t::links_t{core_.get(), nullptr, &script_events_, nullptr},
            *core_->advancers)) {}

  // One pass over the core's advancers: `running` is the time-runs flag, `may_finish` the
  // may-finish flag.
  void frame(double seconds, bool running = true, bool may_finish = true) {
    velkor::inputter::state_t state;
    state.dt = seconds;
    state.elapsed = running ? seconds : 0.0;
    state.running = running;
    state.focused = may_finish;
    core_->advancers->advance_all(state);
  }

  // Holds every command pushed after it until `open` is called.
  std::shared_ptr<velkor::driver::node_t> gate() {
    gate_hold_ = std::make_shared<int>(0);
    return facade().wait_watch(facade().second_driver(), gate_hold_);
  }
  void open() {
    gate_hold_.reset();
    frame(0.02);
  }

  velkor::Interface::view_facade_t& facade() { return *facade_; }
  velkor::Interface::implement_t& view() { return *facade_->view; }

  scene_test::ScopedFakes fakes_;
  std::shared_ptr<velkor::core::core_t> core_;
  velkor::core::has_adv_t script_events_;
  std::unique_ptr<velkor::Interface::view_facade_t> facade_;
  std::shared_ptr<int> gate_hold_;
};

}  // namespace view_test
