// Pop-ups opened from the command wait: one "se001" each, the node busy until they close.
#include "battle/io/modal_openers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/io/battle_io.h"
#include "tests/battle/io/battle_io_fixture.h"

namespace battle_modal_openers_test {

class ModalOpenersTest : public battle_test::BattleIoFixture {};

TEST_F(ModalOpenersTest, AnOpeningPlaysOneSoundAndHoldsTheNode) {
  // Plays out pending orders first, so that the pop-up alone accounts for the node being busy.
  Drain();
  auto popup = std::make_shared<int>(0);
  state_.fresh = true;
  EXPECT_TRUE(velkor::battle::open_modal_from_command(*node_, state_, popup));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_FALSE(state_.fresh);
  EXPECT_TRUE(node_->swallow_repeat);
  EXPECT_TRUE(node_->is_busy());
  // The test holds the sole owning pointer, so letting it go closes the pop-up. The node becomes
  // free because it watches the pop-up without keeping it alive.
  popup.reset();
  EXPECT_FALSE(node_->is_busy());
}

TEST_F(ModalOpenersTest, AnEmptyOrExpiredPopUpChangesNothing) {
  std::weak_ptr<int> gone;
  {
    auto popup = std::make_shared<int>(0);
    gone = popup;
  }
  state_.fresh = true;
  // Locking the expired pointer yields null, so both calls get an empty pop-up, once through each
  // opener. The fresh mark must survive, which means the check comes before any change of state.
  EXPECT_FALSE(velkor::battle::open_modal(*node_, gone.lock()));
  EXPECT_FALSE(velkor::battle::open_modal_from_command(*node_, state_, nullptr));
  EXPECT_TRUE(fakes_.shell.effects.empty());
  EXPECT_TRUE(state_.fresh);
  EXPECT_FALSE(node_->swallow_repeat);
}

TEST_F(ModalOpenersTest, TheManualOpensThroughTheInterface) {
  Drain();
  // The latch is set beforehand so that its clearing shows the effect of opening the manual.
  node_->menu_latch = true;
  EXPECT_EQ(Io()->open_manual(&state_, 0), velkor::battle::io_t::scheduled);
  EXPECT_FALSE(node_->menu_latch);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_TRUE(node_->is_busy());
  // Emptying the view's open boxes closes the manual, and the node is free again.
  View().open_boxes.clear();
  EXPECT_FALSE(node_->is_busy());
}

}  // namespace battle_modal_openers_test
