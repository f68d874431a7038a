// The decide and cancel keys of the key configuration: pushed and held answers, the button
// bar's Enter and Escape, and the backlog's cancel.
#include <gtest/gtest.h>

#include "script/message/bound_keys.h"
#include "script/message_window/button_bar.h"
#include "script/scenario_state.h"
#include "tests/script/backlog_fixture.h"

namespace {

constexpr uint32_t kDecideKey = 'Z';
constexpr uint32_t kCancelKey = 'X';

// Adds a key configuration to the backlog fixture. The links are set after the base SetUp and
// cleared before the base TearDown, so they exist only while the base fixture is ready.
class BoundKeysTest : public script_test::BacklogTest {
 protected:
  void SetUp() override {
    BacklogTest::SetUp();
    scenario_settings_links_t settings;
    settings.bound_key = [](int binding) -> uint32_t {
      switch (binding) {
        case kDecideBinding: return kDecideKey;
        case kCancelBinding: return kCancelKey;
        // BoundKeyPushed and BoundKeyHeld must answer false for this code instead of looking it
        // up; binding 6 falls to the default and stands for a key that is not bound.
        case 7: return 0x1234;  // outside the key table
        default: return 0;
      }
    };
    SetScenarioSettingsLinks(std::move(settings));
  }
  void TearDown() override {
    SetScenarioSettingsLinks({});
    BacklogTest::TearDown();
  }
};

TEST_F(BoundKeysTest, APushIsTheFirstFrameDownAndHeldLastsWhileDown) {
  Key(kDecideKey, true);
  Step();
  EXPECT_TRUE(BoundKeyPushed(kDecideBinding));
  EXPECT_TRUE(BoundKeyHeld(kDecideBinding));
  EXPECT_FALSE(BoundKeyPushed(kCancelBinding));
  // No key message arrives before this step, so the key is merely still down: the push ends after
  // one step while the hold goes on.
  Step();
  EXPECT_FALSE(BoundKeyPushed(kDecideBinding)) << "still down: no new push";
  EXPECT_TRUE(BoundKeyHeld(kDecideBinding));
  Key(kDecideKey, false);
  Step();
  EXPECT_FALSE(BoundKeyHeld(kDecideBinding));
  // Unbound and out-of-table bindings answer false.
  for (int binding : {6, 7}) {
    EXPECT_FALSE(BoundKeyPushed(binding)) << binding;
    EXPECT_FALSE(BoundKeyHeld(binding)) << binding;
  }
}

TEST_F(BoundKeysTest, TheBarTakesTheBoundKeysAsEnterAndEscape) {
  struct Case {
    uint32_t key;
    bool enter, escape;
  };
  // 'Q' is bound to nothing and must set neither answer.
  for (const Case c : {Case{kDecideKey, true, false}, Case{kCancelKey, false, true}, Case{'Q', false, false}}) {
    Key(c.key, true);
    Step();
    const BarKeys keys = ReadBarKeys();
    EXPECT_EQ(keys.enter, c.enter) << c.key;
    EXPECT_EQ(keys.escape, c.escape) << c.key;
    // The key is released and stepped so that the next case starts with no key down.
    Key(c.key, false);
    Step();
  }
}

TEST_F(BoundKeysTest, TheCancelKeyClosesTheBacklog) {
  AddEntries(3);
  OpenBacklog(false);
  Step();
  // An unbound key comes first, to show that the binding closes the view and not just any key.
  Tap('Q');
  EXPECT_TRUE(IsBacklogOpen()) << "an unbound key";
  Key(kCancelKey, true);
  EXPECT_TRUE(Step());
  EXPECT_FALSE(IsBacklogOpen());
  EXPECT_EQ(effects_.back(), "se002");
  Key(kCancelKey, false);
  Step();
}

}  // namespace
