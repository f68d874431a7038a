// The manual page: its table enters the core's draws, F2 closes it like a confirm (even beside a
// pad press that a held trigger refuses), cancel closes it with the cancel cue.
#include "interface/hud/manual.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/interface/hud/press_fixture.h"

namespace {

using velkor::Interface::manual_t;

// Opens the manual page in the core, feeds it key and pad presses frame by frame, and checks
// whether it closed, which cue sounded and how often its closing callback ran. Open passes a
// callback that counts in finished_. Shown reads the owner pointer, so a page the test still holds
// can be seen to have left the core. Press gives one frame with the key down and one with it up.
class ManualPageTest : public press_test::PressFixture {
 protected:
  std::shared_ptr<manual_t> Open() {
    return velkor::pre_shared::make<manual_t>(core_.get(), [this] { ++finished_; });
  }
  static bool Shown(const manual_t& page) { return static_cast<const velkor::suicider::node_t&>(page).owner != nullptr; }
  void Press(std::uint32_t key) {
    Key(key, true);
    Frame();
    Key(key, false);
    Frame();
  }

  int finished_ = 0;
};

TEST_F(ManualPageTest, ItsTableIsDrawnInFrontOfTheHudUntilThePageCloses) {
  std::weak_ptr<manual_t::drawer_t> drawer;
  {
    const auto page = Open();
    drawer = page->drawer;
    EXPECT_EQ(page->drawer->priority, 0x7fff800f);
    EXPECT_EQ(page->drawer->depth, 1.0f);
    int drawn = 0;
    // The comparison adds 1 for each node that is this drawer, so a result of 1 also rules out a
    // double entry.
    core_->draws->call_each([&](velkor::draw::node_t& node) { drawn += &node == page->drawer.get(); });
    EXPECT_EQ(drawn, 1);
    Press(0x71);
    EXPECT_FALSE(Shown(*page));
  }
  EXPECT_TRUE(drawer.expired()) << "the table goes with the page";
}

TEST_F(ManualPageTest, EachClosingKeyPlaysItsCue) {
  struct close_case_t {
    std::uint32_t key;
    const char* cue;
  };
  const close_case_t cases[] = {{0x71, "se001"}, {0x0D, "se001"}, {0x1B, "se002"}, {0x70, nullptr}};
  for (const close_case_t& c : cases) {
    SCOPED_TRACE(c.key);
    finished_ = 0;
    cues_.clear();
    // A closing key leaves input held off, as HeldOff() checks below, so each case clears that
    // state before it opens a page.
    core_->state->suppress_input = false;
    core_->state->settle = 0.0;
    const auto page = Open();
    Press(c.key);
    EXPECT_EQ(Shown(*page), c.cue == nullptr);
    EXPECT_EQ(finished_, c.cue == nullptr ? 0 : 1);
    EXPECT_EQ(cues_, c.cue == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.cue});
    if (c.cue != nullptr) { EXPECT_TRUE(HeldOff()); }
    // A key that closes nothing leaves its page in the core; this removes it.
    core_->owned->clear();
  }
}

TEST_F(ManualPageTest, F2StillClosesBesideAPadPressTheHeldTriggerRefuses) {
  const auto page = Open();
  HoldTrigger(true);
  Frame();
  // Makes sure the trigger really registers as held, or the pad press would not be a refused one.
  ASSERT_NE(DIApplication::GetTriggerState(), 0);
  Pad(1, true);
  Key(0x71, true);
  Frame();
  EXPECT_FALSE(Shown(*page));
  EXPECT_EQ(cues_, std::vector<std::string>{"se001"});
}

}  // namespace
