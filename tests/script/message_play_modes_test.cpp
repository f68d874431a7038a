// The skip and auto toggles and the enter cursor's chain of mode animations.
#include <gtest/gtest.h>

#include "device/sprite/sprite.h"
#include "script/message/message_log.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/records/read_record.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/script/message_window_fixture.h"

namespace message_window_test {
namespace {

using PlayModesTest = MessageWindowTest;

// Skip and auto exclude each other: turning skip on clears auto, and turning it off again does not
// bring auto back.
TEST_F(PlayModesTest, SkipToggledTwiceReturnsToStandard) {
  g_SystemFlags[kMsgAutoMode] = 1;
  ToggleSkip();
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 1);
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 1);
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0);
  ToggleSkip();
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 0);
}

// Two flags take part: the mode is what the player switched on, the skip flag is whether text is
// really skipped. With skipping disabled the mode can be 1 while the flag stays 0.
TEST_F(PlayModesTest, SkipIsRefusedOnUnreadTextAndLatchedWithoutEffectWhileDisabled) {
  g_ReadPageState.page_unread = true;
  g_SystemFlags[kMsgAutoMode] = 1;
  ToggleSkip();
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 0);
  // Auto is switched off even though the skip itself was refused.
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0);
  // "MsgSkipUnseen" allows it.
  scenario_settings_links_t settings;
  settings.msg_skip_unseen = [] { return true; };
  SetScenarioSettingsLinks(settings);
  g_SystemFlags[kDisableSkip] = 1;
  ToggleSkip();
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 1);
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 0);
}

TEST_F(PlayModesTest, AutoToggleRestoresThePageWaitAndClosesTheBacklog) {
  ToggleAuto();
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 1);
  // The saved and the live values differ on purpose, so the checks can tell a restored value from
  // one that was left alone.
  g_PageWait.PageWaitSaved = 1;
  g_PageWait.PageWait = 0;
  g_PageWait.AutoWaitSaved = 500;
  g_PageWait.WaitMs = 400;
  ToggleAuto();
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0);
  EXPECT_EQ(g_PageWait.PageWait, 1);
  // The wait is cleared to 0 and not set back to the saved 500, so no rest of the auto wait runs
  // on after the mode ends.
  EXPECT_EQ(g_PageWait.WaitMs, 0u);

  struct OpenView : CBacklogWindow {
    bool IsOpen() const override { return true; }
    const CMessageEntry* SlotEntry(int) const override { return nullptr; }
  };
  GetMessageWindow().backlog = std::make_unique<OpenView>();
  g_SystemFlags[kMsgSkipMode] = 1;
  ToggleAuto();
  // The window owned the view, so the toggle has destroyed it and not merely closed it.
  EXPECT_EQ(GetMessageWindow().backlog, nullptr);
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);

  // An open old-style menu keeps auto off.
  message_window_links_t links;
  links.old_menus_all_closed = [] { return false; };
  SetMessageWindowLinks(links);
  g_SystemFlags[kMsgAutoMode] = 0;
  ToggleAuto();
  // The mode was cleared just before, so a 0 here means that the toggle was refused.
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0);
}

// One animation lasts 200 ms, which sets the playing times in the tests: 0.4 seconds is enough to
// get through an opening and into its loop.
class ModeIndicatorTest : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    // Each animation shows two frames of 100 ms.
    WriteSprite("vexo", {{"STANDARD", "s100 p1-2"}, {"AUTO_BEGIN", "s100 p1-2"}, {"AUTO", "s100 p1-2"},
                         {"AUTO_END", "s100 p1-2"}, {"SKIP_BEGIN", "s100 p1-2"}, {"SKIP", "s100 p1-2"},
                         {"SKIP_END", "s100 p1-2"}});
    sprite = ISprite::Create("vexo", 1);
    ASSERT_NE(sprite, nullptr);
    AdoptEnterCursorSprite(sprite);
  }
  // Advances in small steps, recording every change of the animation in play.
  void Play(double seconds) {
    // Steps of 50 ms are shorter than any animation, so none can start and end unseen between two
    // checks. A loop that restarts under the same name is recorded once.
    for (double t = 0; t < seconds; t += 0.05) {
      sprite->Advance(0.05);
      if (started.empty() || started.back() != sprite->animationName) started.push_back(sprite->animationName);
    }
  }
  ISprite* sprite = nullptr;
  std::vector<std::string> started;
};

// The sprite has been adopted but not made visible, and a refresh must not start an animation on a
// hidden cursor.
TEST_F(ModeIndicatorTest, HiddenCursorPlaysNothing) {
  RefreshModeIndicator();
  EXPECT_EQ(sprite->animationName, "");
}

TEST_F(ModeIndicatorTest, ChainRunsThroughOpeningLoopClosingAndStandard) {
  SetEnterCursorVisible(true);
  RefreshModeIndicator();  // never played: straight to STANDARD
  EXPECT_EQ(sprite->animationName, "STANDARD");
  // This animation started outside Play, so it is entered by hand.
  started.push_back("STANDARD");
  g_SystemFlags[kMsgAutoMode] = 1;
  RefreshModeIndicator();
  Play(0.6);
  g_SystemFlags[kMsgAutoMode] = 0;
  // There is no refresh after the flag is cleared. The change is picked up while the sprite
  // advances, then the closing plays for 200 ms and leads back to STANDARD.
  Play(0.6);  // the mode watcher notices and closes
  EXPECT_EQ(started, (std::vector<std::string>{"STANDARD", "AUTO_BEGIN", "AUTO", "AUTO_END", "STANDARD"}));
}

TEST_F(ModeIndicatorTest, SkipShowsSkipAnimationsAndAutoWinsWhenBothAreSet) {
  SetEnterCursorVisible(true);
  g_SystemFlags[kMsgSkipFlag] = 1;
  RefreshModeIndicator();
  EXPECT_EQ(sprite->animationName, "SKIP_BEGIN");
  Play(0.4);
  EXPECT_EQ(sprite->animationName, "SKIP");
  g_SystemFlags[kMsgAutoMode] = 1;
  RefreshModeIndicator();
  // Auto takes over directly, without playing SKIP_END first.
  EXPECT_EQ(sprite->animationName, "AUTO_BEGIN");
  g_SystemFlags[kMsgAutoMode] = 0;
  g_SystemFlags[kMsgSkipFlag] = 0;
  RefreshModeIndicator();
  // The closing belongs to the mode last shown. It starts even though AUTO_BEGIN has not played to
  // its end.
  EXPECT_EQ(sprite->animationName, "AUTO_END");
}

TEST_F(ModeIndicatorTest, VisibilityFollowsTheCursorFlags) {
  SetEnterCursorVisible(true);
  EXPECT_TRUE(sprite->flags & ISprite::kShown);
  // Bit 2 of the cursor flags has to move together with the sprite's own shown flag.
  EXPECT_EQ(EnterCursorFlags() & 2u, 2u);
  SetEnterCursorVisible(false);
  EXPECT_FALSE(sprite->flags & ISprite::kShown);
  EXPECT_EQ(EnterCursorFlags() & 2u, 0u);
  // After the release the fixture's sprite pointer must not be used again, so the checks go
  // through the cursor functions.
  ReleaseEnterCursor();
  EXPECT_EQ(EnterCursorSprite(), nullptr);
  EXPECT_EQ(EnterCursorFlags(), 0u);
}

}  // namespace
}  // namespace message_window_test
