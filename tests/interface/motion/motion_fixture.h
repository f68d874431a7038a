/*
 * Puts motion commands into a running view and steps them under the test's control. SetUp writes
 * the sprite records, builds the facade on the core and then adds the actors. A test starts a
 * command through the second queue, which gives it its start, and afterwards advances that one
 * command directly, so other queued nodes and the core's own clock take no part. Positions are
 * compared in world units, converted from cells by the same code the view uses.
 */
#pragma once
// A battle view with two sprite actors on the 8 by 6 grid, commands pushed into its second queue
// and then advanced by hand with frames of fixed length. The other race's record fixes the pose.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interface/actor/actor_info.h"
#include "interface/motion/actor_motion.h"
#include "interface/view/view_facade.h"
#include "tests/interface/actor/actor_fixture.h"

namespace motion_test {

inline constexpr std::int32_t kUnit = 1;
inline constexpr std::int32_t kOther = 2;

class MotionFixture : public actor_test::ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    actor_test::actorinf_t fixed = actor_test::SpriteRecord(actor_test::kOtherRace);
    fixed.flags = velkor::Interface::actor_flag_fixed_pose;
    // The records go in before the actors are added, because an actor's pose rule depends on the
    // record of its race.
    Write({actor_test::SpriteRecord(actor_test::kRace), fixed});
    facade_ = std::make_unique<velkor::Interface::view_facade_t>(
        velkor::Interface::implement_t::links_t{core_.get(), host_.get(), nullptr, nullptr}, *core_->advancers);
    actor_ = AddTo(kUnit, 3, 2);
    other_ = AddTo(kOther, 5, 2);
  }
  void TearDown() override {
    // The facade was built on plain pointers to the core and the host, so it goes first and the
    // base fixture's tear-down comes last.
    facade_.reset();
    actor_.reset();
    other_.reset();
    ActorFixture::TearDown();
  }

  // The actor is entered in two places, the fixture's view through Add and the facade's view here.
  // A test that wants an actor gone has to erase it from both and drop the fixture's pointer as
  // well.
  std::shared_ptr<actor_test::actor_t> AddTo(std::int32_t unit, std::int32_t x, std::int32_t z) {
    auto made = Add(unit, x, z);
    EXPECT_NE(made, nullptr);
    made->set_position(World(x, z));
    facade_->view->actors[unit] = made;
    return made;
  }
  velkor::Interface::implement_t* view() { return facade_->view; }

  // Starts the command; the caller keeps it alive.
  template <class T>
  std::shared_ptr<T> Start(std::shared_ptr<velkor::driver::node_t> command) {
    auto typed = std::dynamic_pointer_cast<T>(command);
    EXPECT_NE(typed, nullptr);
    facade_->second_driver().push(command);
    return typed;
  }
  template <class T>
  static void Frame(T& command, double seconds) {
    // Both time fields get the same value, so a command sees the same frame length whichever of
    // them it reads.
    velkor::inputter::state_t state;
    state.dt = seconds;
    state.elapsed = seconds;
    state.running = true;
    command.advance(state);
  }

  static D3DXVECTOR3 World(float x, float z) { return velkor::Interface::world_of(velkor::battle::float_point_t{x, z}); }
  // The core refers to its booster weakly: the boost lasts while something still holds the
  // booster.
  bool boosted() const { return !core_->booster.expired(); }

  std::unique_ptr<velkor::Interface::view_facade_t> facade_;
  std::shared_ptr<actor_test::actor_t> actor_;
  std::shared_ptr<actor_test::actor_t> other_;
};

// The tolerance applies to each axis by itself and is small against a cell, which is five world
// units wide.
inline void ExpectPoint(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace motion_test
