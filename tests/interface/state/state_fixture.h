#pragma once
// The battle view facade over the small sprite table of the actor tests: commands go through the
// first queue and run in the next frame.
#include <memory>

#include "interface/view/view_facade.h"
#include "scene/node/frame_state.h"
#include "tests/interface/actor/actor_fixture.h"

namespace state_test {

using namespace actor_test;
using velkor::Interface::view_facade_t;

class StateFixture : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    Write({SpriteRecord(kRace), SpriteRecord(kOtherRace, 9)});
    facade_ = std::make_unique<view_facade_t>(implement_t::links_t{core_.get(), host_.get(), nullptr, nullptr},
                                              *core_->advancers);
  }
  void TearDown() override {
    facade_.reset();
    ActorFixture::TearDown();
  }
  std::shared_ptr<actor_t> AddToFacade(std::int32_t unit, std::int32_t x = 3, std::int32_t z = 2,
                                       std::int32_t race = kRace) {
    return facade_->view->add_actor(Init(unit, race, x, z));
  }
  void Frame(double seconds = 1.0 / 30.0, bool running = true) {
    velkor::inputter::state_t frame;
    frame.dt = seconds;
    frame.elapsed = running ? seconds : 0.0;
    frame.running = running;
    core_->advancers->advance_all(frame);
  }
  velkor::driver::container_t& Queue() { return facade_->first_driver(); }

  std::unique_ptr<view_facade_t> facade_;
};

}  // namespace state_test
