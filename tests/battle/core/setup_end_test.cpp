// The end of a battle's set-up: the set-up hold goes once, the player is refreshed through the
// installed hook, and what the set-up queued plays to its end, even a node that never ends.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/core/controller_hooks.h"
#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/lasting_node.h"

namespace {

using velkor::Interface::recording_view_t;

using battle_test::LastingNode;

// Ends a battle's set-up against the recording view and checks what is left behind. Each test
// starts a battle, pushes a node on the first driver and calls end_setup, which must play the
// queue, clear setup_hold and set setup_ended. TearDown installs empty hooks first, because the
// first test's hook holds a reference to a local counter that is gone by then.
class SetUpEndTest : public battle_test::BattleSystemTest {
 protected:
  void TearDown() override {
    velkor::battle::install_controller_hooks({});
    BattleSystemTest::TearDown();
  }
};

TEST_F(SetUpEndTest, TheHoldGoesOnceAndTheQueuedPresentationPlays) {
  int refreshed = 0;
  velkor::battle::controller_hooks_t hooks;
  hooks.finish_initialize = [&](velkor::battle::system_t&) { ++refreshed; };
  velkor::battle::install_controller_hooks(std::move(hooks));
  velkor::battle::system_t& system = StartBattle();
  auto& view = static_cast<recording_view_t&>(*system.view);
  const auto lasting = system.view->first_driver().push(std::make_shared<LastingNode>(5));
  // The sound waits behind the lasting node, so an empty log here shows that nothing has played
  // before end_setup.
  view.sound(*lasting, "se001");
  EXPECT_TRUE(view.play_log.empty());

  velkor::battle::end_setup(system);
  EXPECT_EQ(system.setup_hold, nullptr);
  EXPECT_TRUE(system.setup_ended);
  EXPECT_EQ(refreshed, 1);
  ASSERT_EQ(view.play_log.size(), 1u);
  EXPECT_EQ(view.play_log.back().operation, "sound") << "the queue played to its end";

  velkor::battle::end_setup(system);
  EXPECT_EQ(refreshed, 1) << "the hold went already";
  EXPECT_TRUE(system.setup_ended);
}

TEST_F(SetUpEndTest, ANodeThatNeverEndsDoesNotHoldTheSetUpForever) {
  velkor::battle::system_t& system = StartBattle();
  // The local kept outlives the end_setup call, so the weak pointer handed to the stopper does not
  // expire while the queue plays.
  auto kept = std::make_shared<int>(0);
  system.view->first_driver().push(
      std::make_shared<velkor::driver::stopper_t>(std::vector<std::weak_ptr<void>>{kept}));
  velkor::battle::end_setup(system);
  EXPECT_TRUE(system.setup_ended);
  EXPECT_EQ(system.setup_hold, nullptr);
}

}  // namespace
