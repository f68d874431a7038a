// Sustained actor commands with take_along run on the figure's own clock: the figure advances
// them right after itself, with its own time step, and the core does not.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interface/command/command.h"
#include "interface/view/view_facade.h"
#include "puppet/holder/holder.h"
#include "puppet/puppet.h"
#include "tests/interface/actor/actor_fixture.h"

namespace {

using velkor::Interface::implement_t;

// Keeps the elapsed time of each advance, so the recorded steps tell whether the figure or the
// core drove the command.
class StepRecorder : public velkor::Interface::sustained_actor_command_t, public velkor::advancer::node_t {
 public:
  StepRecorder(implement_t* owner, std::int32_t unit, bool take_along)
      : sustained_actor_command_t(owner, unit, take_along) {}
  void advance(const velkor::inputter::state_t& state) override { steps.push_back(state.elapsed); }

  std::vector<double> steps;
};

class CommandTakeAlong : public actor_test::ActorFixture {
 protected:
  // The sprite record is written before the actor is added, because the test needs an actor with a
  // puppet to drive.
  void SetUp() override {
    ActorFixture::SetUp();
    Write({actor_test::SpriteRecord(actor_test::kRace)});
    actor_ = Add(1);
    ASSERT_NE(actor_, nullptr);
    ASSERT_NE(actor_->puppet, nullptr);
    facade_ = std::make_unique<velkor::Interface::view_facade_t>(
        implement_t::links_t{core_.get(), host_.get(), nullptr, nullptr}, *core_->advancers);
    // The commands look up unit 1 in this map when they start; without the entry they would end at
    // once.
    facade_->view->actors[1] = actor_;
  }
  // Released in reverse order: the facade refers to the core's advancers, so it has to go before
  // the base fixture is torn down.
  void TearDown() override {
    facade_.reset();
    actor_.reset();
    ActorFixture::TearDown();
  }
  bool in_core(const velkor::advancer::node_t* node) const {
    for (const auto& entry : core_->advancers->list) {
      // An expired entry locks to null, which cannot equal the live node that is asked for.
      if (entry.lock().get() == node) return true;
    }
    return false;
  }

  std::shared_ptr<actor_test::actor_t> actor_;
  std::unique_ptr<velkor::Interface::view_facade_t> facade_;
};

TEST_F(CommandTakeAlong, TheFigureAdvancesTheCommandWithItsOwnStep) {
  auto along = std::make_shared<StepRecorder>(facade_->view, 1, true);
  auto core_driven = std::make_shared<StepRecorder>(facade_->view, 1, false);
  // The push starts the command, so where it is registered can be checked without a frame.
  facade_->second_driver().push(along);
  facade_->second_driver().push(core_driven);
  EXPECT_FALSE(in_core(along.get()));
  EXPECT_TRUE(in_core(core_driven.get()));

  velkor::inputter::state_t state;
  state.running = true;
  state.dt = state.elapsed = 0.05;
  // The figure is given 0.02 while the state says 0.05, so the recorded step shows which of the
  // two was passed on.
  actor_->puppet->get()->update(0.02, &state);
  EXPECT_EQ(along->steps, std::vector<double>{0.02}) << "the figure's step, not the frame's";
  EXPECT_TRUE(core_driven->steps.empty()) << "only the figure was advanced";

  core_->advancers->advance_all(state);
  EXPECT_EQ(core_driven->steps, std::vector<double>{0.05});
  ASSERT_FALSE(along->steps.empty());
  double carried = 0.0;
  // Starts at 1 to leave out the 0.02 of the direct update. The later steps may be several, but
  // they must add up to the frame's 0.05.
  for (std::size_t i = 1; i < along->steps.size(); ++i) carried += along->steps[i];
  EXPECT_DOUBLE_EQ(carried, 0.05) << "the figure's sub-steps of the frame";
}

}  // namespace
