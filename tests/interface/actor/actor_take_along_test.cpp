// The actor's take-along holders: entries live with their watch objects, are pruned from the
// back, renewed on a rebuilt puppet, and the holders stay with the core's take-along service.
#include "interface/actor/actor_take_along.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "scene/core/core.h"
#include "scene/node/pre_shared.h"

namespace {

using invert_color_t = velkor::Interface::actor_t::invert_color_t;
using velkor::Interface::is_passive_stopped;
using stop_passive_t = velkor::Interface::actor_t::stop_passive_t;
namespace take_along = velkor::core::TAKE_ALONG_HOLDER;

// Drives two take-along holders, one for colour inversions and one for freezes, on a bare core
// with no actor or view. Request appends entries tied to a watch object, Frame steps the core's
// advancers, and the tests read the holders back through the fixture's weak pointers. Those
// pointers own nothing, so an expired one shows that the service has let its holder go.
class ActorInfoTakeAlong : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    life_ = std::make_shared<int>(1);
    core_->life->tokens.push_back(life_);
  }
  void Frame() {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = 0.02;
    state.running = true;
    core_->advancers->advance_all(state);
  }
  // A request: an inversion handle with the stop flag, and a freeze when it stops.
  void Request(const std::shared_ptr<int>& watch, bool stop) {
    // The weak pointer is empty at first and the append fills it, so a test may lock it without a
    // check only after a request.
    take_along::take_along_append(*core_, inversions_, watch,
                                  {std::make_shared<bool>(true), stop});
    // A request without the stop flag adds no freeze, so the two holders can differ in length.
    if (stop) take_along::take_along_append(*core_, freezes_, watch, std::make_shared<int>(0));
  }

  std::shared_ptr<velkor::core::core_t> core_;
  std::shared_ptr<int> life_;
  std::weak_ptr<invert_color_t> inversions_;
  std::weak_ptr<stop_passive_t> freezes_;
};

TEST_F(ActorInfoTakeAlong, TheLastLiveEntryAnswersWhetherThePassiveMotionStops) {
  EXPECT_FALSE(is_passive_stopped(inversions_)) << "no holder";
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  Request(first, false);
  Request(second, true);
  EXPECT_TRUE(is_passive_stopped(inversions_));
  // The dead entry now stands in front of a live one. Pruning starts at the back and halts at the
  // first live watch, so both entries remain and the last one still answers.
  first.reset();
  EXPECT_TRUE(is_passive_stopped(inversions_)) << "a dead entry before a live last one changes nothing";
  EXPECT_EQ(inversions_.lock()->entries.size(), 2u) << "only the back is pruned";
  second.reset();
  // The question itself prunes: it drops the second entry, then the first that was hidden behind
  // it, and finds nothing left to ask.
  EXPECT_FALSE(is_passive_stopped(inversions_));
  EXPECT_TRUE(inversions_.lock()->entries.empty()) << "both dead entries went from the back";
}

TEST_F(ActorInfoTakeAlong, PruningReleasesTheHeldHandleWithItsEntry) {
  auto watch = std::make_shared<int>(1);
  Request(watch, true);
  // Weak copies of the two handles show when the entries release them without keeping them alive.
  std::weak_ptr<const void> inversion = std::get<0>(inversions_.lock()->entries.back().second);
  std::weak_ptr<const void> freeze = freezes_.lock()->entries.back().second;
  Frame();
  EXPECT_FALSE(inversion.expired());
  EXPECT_FALSE(freeze.expired());
  watch.reset();
  Frame();
  EXPECT_TRUE(inversion.expired()) << "the colours return";
  EXPECT_TRUE(freeze.expired()) << "the pose returns";
  EXPECT_TRUE(inversions_.expired()) << "an empty holder leaves the take-along service";
  EXPECT_TRUE(freezes_.expired());
}

TEST_F(ActorInfoTakeAlong, AHolderThatLeftTheServiceIsReplacedOnTheNextRequest) {
  auto watch = std::make_shared<int>(1);
  Request(watch, false);
  // A strong reference keeps the old holder from expiring, so the next request has to go by its
  // registration and not by whether the weak pointer still locks.
  std::shared_ptr<invert_color_t> kept = inversions_.lock();
  kept->entries.clear();
  Frame();  // empty: the service lets it go, though the test still holds it
  ASSERT_FALSE(kept->is_registered());
  Request(watch, false);
  ASSERT_NE(inversions_.lock(), kept);
  EXPECT_TRUE(inversions_.lock()->is_registered());
  EXPECT_EQ(inversions_.lock()->entries.size(), 1u);
  // The old holder goes here. The new one is held by no pointer of the test, so its surviving the
  // frame shows who owns it.
  kept.reset();
  Frame();
  EXPECT_FALSE(inversions_.expired()) << "the service owns the new holder";
}

TEST_F(ActorInfoTakeAlong, AnotherRequestPrunesTheBackBeforeAppending) {
  auto dead = std::make_shared<int>(1);
  Request(dead, false);
  // The watch dies before the next request with no query or frame between, so only the append can
  // have removed its entry: one entry is left, not two.
  dead.reset();
  auto live = std::make_shared<int>(2);
  Request(live, true);
  ASSERT_EQ(inversions_.lock()->entries.size(), 1u);
  EXPECT_TRUE(is_passive_stopped(inversions_));
}

// A rebuilt puppet: live entries get new handles made on it, dead ones go wherever they stand.
TEST_F(ActorInfoTakeAlong, ReapplyRenewsLiveEntriesAndDropsDeadOnes) {
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  auto third = std::make_shared<int>(3);
  Request(first, true);
  Request(second, false);
  Request(third, true);
  // Both dead entries stand in front of the live third one, where pruning from the back would
  // never reach them. A size of one after the reapply shows that it goes through the whole list.
  second.reset();
  first.reset();
  std::vector<bool> remade_flags;
  std::weak_ptr<const void> old_handle = std::get<0>(inversions_.lock()->entries.back().second);
  std::shared_ptr<invert_color_t> inversions = inversions_.lock();
  // The maker gets the old value and returns the new one. It is called for live entries alone, and
  // carries the stop flag over so that the passive motion stays stopped.
  take_along::take_along_reapply(*inversions, [&](const invert_color_t::value_type& old) {
    remade_flags.push_back(std::get<1>(old));
    return invert_color_t::value_type(std::make_shared<bool>(true), std::get<1>(old));
  });
  ASSERT_EQ(inversions->entries.size(), 1u);
  EXPECT_EQ(remade_flags, std::vector<bool>{true});
  EXPECT_TRUE(old_handle.expired()) << "the old puppet's handle is released";
  EXPECT_TRUE(is_passive_stopped(inversions_));

  // The freezes hold just the first and third requests, since the second had no stop flag. The
  // first is dead, so one new freeze is made.
  std::shared_ptr<stop_passive_t> freezes = freezes_.lock();
  int new_freezes = 0;
  take_along::take_along_reapply(*freezes, [&](const std::shared_ptr<const void>&) {
    ++new_freezes;
    return std::shared_ptr<const void>(std::make_shared<int>(4));
  });
  EXPECT_EQ(new_freezes, 1) << "the figure stays frozen on the new puppet";
  EXPECT_EQ(freezes->entries.size(), 1u);
}

}  // namespace
