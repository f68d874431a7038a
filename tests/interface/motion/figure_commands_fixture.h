#pragma once
// A battle view with one sprite actor standing on cell (3, 2) of the 8 by 6 grid, world point
// (-5, 0, 0). Commands are pushed into the view's second queue and the core advances them (and
// the figure, which carries those that run on its own clock) with frames of fixed length.
#include <gtest/gtest.h>

#include <memory>

#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"
#include "tests/interface/actor/actor_fixture.h"

namespace figure_test {

inline constexpr std::int32_t kUnit = 1;

class FigureCommandFixture : public actor_test::ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    Write({actor_test::SpriteRecord(actor_test::kRace)});
    actor_ = Add(kUnit, 3, 2);
    ASSERT_TRUE(actor_ && actor_->puppet);
  }
  void TearDown() override {
    actor_.reset();
    ActorFixture::TearDown();
  }

  template <class T>
  std::shared_ptr<T> Start(std::shared_ptr<T> command) {
    view_->second->push(command);
    return command;
  }
  void Frame(double seconds, bool running = true) {
    velkor::inputter::state_t state;
    state.dt = seconds;
    state.elapsed = running ? seconds : 0.0;
    state.running = running;
    core_->advancers->advance_all(state);
  }
  void SetHeight(float height) {
    const D3DXVECTOR3 at = actor_->position();
    actor_->set_position(D3DXVECTOR3(at.x, height, at.z));
  }
  float Height() const { return actor_->position().y; }
  velkor::puppet::implement_t& Figure() const { return *actor_->puppet->get(); }

  std::shared_ptr<actor_test::actor_t> actor_;
};

}  // namespace figure_test
