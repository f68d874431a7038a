#include "script/message/text_runs.h"

#include <gtest/gtest.h>

#include "device/input/input_application.h"
#include "device/text/d3d_font.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/support/fake_window.h"

namespace {

class TextRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTextRuns();
    g_PageTiming.delay_override = -1.0;
    g_PageTiming.explicit_marker_x = g_PageTiming.explicit_marker_y = INT_MAX;
    ResetSystemFlagsToStart();
    g_ScenarioModes = {};
    g_MessageArea = {};
  }
  void TearDown() override {
    ClearTextRuns();
    SetScenarioSettingsLinks({});
    ResetSystemFlagsToStart();
  }
  static void UseTextSpeed(int speed) {
    scenario_settings_links_t links;
    links.text_speed = [speed] { return speed; };
    SetScenarioSettingsLinks(std::move(links));
  }
  static void QueueThree() {
    for (int i = 0; i < 3; ++i) QueueTextRun(nullptr, 10 * i, 0, nullptr, 0xFFFFFFFF, "ab", true);
  }
};

TEST_F(TextRunsTest, DelayTableByTextSpeed) {
  const double expected[] = {0.115, 0.095, 0.08, 0.065, 0.05, 0.04, 0.03, 0.02, 0.015, 0.01, 0.005, 0.0025, 0.0};
  for (int speed = 0; speed <= 12; ++speed) EXPECT_EQ(TextSpeedDelay(speed), expected[speed]) << speed;
  EXPECT_EQ(TextSpeedDelay(40), 0.0);
  EXPECT_EQ(TextSpeedDelay(-3), 0.115);
}

TEST_F(TextRunsTest, RunsAreStampedWithTheRevealClock) {
  UseTextSpeed(4);
  QueueThree();
  ASSERT_EQ(g_PageTiming.runs.size(), 3u);
  EXPECT_DOUBLE_EQ(g_PageTiming.runs[0].time, 0.0);
  EXPECT_DOUBLE_EQ(g_PageTiming.runs[1].time, 0.05);
  EXPECT_DOUBLE_EQ(g_PageTiming.runs[2].time, 0.1);
  QueueTextRun(nullptr, 0, 0, nullptr, 0, "x", false);  // no advance
  EXPECT_DOUBLE_EQ(g_PageTiming.runs[3].time, g_PageTiming.runs[2].time + 0.05);
  EXPECT_FALSE(AreTextRunsShown());
}

TEST_F(TextRunsTest, FastestSpeedOrAZeroOverrideShowsThePageAtOnce) {
  for (int speed : {12, 99}) {
    ClearTextRuns();
    UseTextSpeed(speed);
    QueueThree();
    for (const CTextRun& run : g_PageTiming.runs) EXPECT_EQ(run.time, 0.0) << speed;
  }
  ClearTextRuns();
  UseTextSpeed(0);
  g_PageTiming.delay_override = 0.0;
  QueueThree();
  for (const CTextRun& run : g_PageTiming.runs) EXPECT_EQ(run.time, 0.0);
}

TEST_F(TextRunsTest, EmptyPageIsShownAndDrawnRunsCountAsShown) {
  EXPECT_TRUE(AreTextRunsShown());
  QueueThree();
  for (CTextRun& run : g_PageTiming.runs) run.time = -1.0;
  EXPECT_TRUE(AreTextRunsShown());
}

TEST_F(TextRunsTest, ClearingReleasesTheFontsOfUndrawnRuns) {
  D3DFont* font = new D3DFont();
  QueueTextRun(nullptr, 0, 0, font, 0, "a", true);
  QueueTextRun(nullptr, 0, 0, font, 0, "b", true);
  EXPECT_EQ(font->refCount, 3);
  ClearTextRuns();
  EXPECT_EQ(font->refCount, 1);
  EXPECT_EQ(g_PageTiming.reveal_clock, 0.0);
  font->Release();
}

TEST_F(TextRunsTest, MarkerFollowsTheLastRun) {
  g_MessageArea.char_height = 20;  // no font: width int(1.1 x 20) = 22
  QueueTextRun(nullptr, 100, 50, nullptr, 0, "abcde", true);  // 5 bytes: half 2
  EXPECT_EQ(g_PageTiming.marker_x, static_cast<int>((2 + 0.75) * 22 + 100));
  EXPECT_EQ(g_PageTiming.marker_y, 50);
  int x = 0, y = 0;
  GetWaitMarkerPos(&x, &y);
  EXPECT_EQ(x, g_PageTiming.marker_x);
  EXPECT_EQ(y, g_PageTiming.marker_y);

  // An explicit position without a text plane is measured from the area's corner.
  g_MessageArea.left = 40;
  g_MessageArea.top = 30;
  g_MessageArea.scale = 2.0;
  g_PageTiming.explicit_marker_x = 10;
  g_PageTiming.explicit_marker_y = 5;
  GetWaitMarkerPos(&x, &y);
  EXPECT_EQ(x, g_PageTiming.marker_x + (20 + 40) - 40 - 0);
  EXPECT_EQ(y, g_PageTiming.marker_y + (10 + 30) - 30 - (0 - (4 * -22) / 9));
}

using test_support::FakeWindow;

class SkipKeyTest : public TextRunsTest {
 protected:
  void SetUp() override {
    TextRunsTest::SetUp();
    DIApplication::SetActiveWindowQuery(FakeWindow);
    platform::input::SetRawInputRefused(true);
    ASSERT_EQ(DIApplication::Initialize(FakeWindow(), InputSystemValues{}), S_OK);
    DIApplication::SetKeyboardDevice();
  }
  void TearDown() override {
    DIApplication::Terminate();
    platform::input::SetRawInputRefused(false);
    DIApplication::SetActiveWindowQuery(nullptr);
    TextRunsTest::TearDown();
  }
  static void Control(bool down) {
    DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, 0xA2, 0);
    DIApplication::Poll();
  }
  static void UseWindow(bool active, bool pause_inactive) {
    scenario_settings_links_t links;
    links.main_window_active = [active] { return active; };
    links.pause_inactive = [pause_inactive] { return pause_inactive; };
    SetScenarioSettingsLinks(std::move(links));
  }
};

TEST_F(SkipKeyTest, ControlSkipsAndTheBlocksStopIt) {
  EXPECT_FALSE(IsSkipHeld());
  Control(true);
  EXPECT_TRUE(IsSkipHeld());
  g_SystemFlags[kCancelLoadSkip] = 1;
  EXPECT_FALSE(IsSkipHeld());
  g_SystemFlags[kCancelLoadSkip] = 0;
  g_SystemFlags[kDisableSkip] = 1;
  EXPECT_FALSE(IsSkipHeld());
  g_SystemFlags[kDisableSkip] = 0;
  g_ScenarioModes.frozen = true;
  EXPECT_FALSE(IsSkipHeld());
}

TEST_F(SkipKeyTest, InactiveWindowWithPauseInactiveNeverSkips) {
  Control(true);
  g_SystemFlags[kMsgSkipMode] = 1;
  UseWindow(false, true);
  EXPECT_FALSE(IsSkipHeld());
  UseWindow(false, false);
  EXPECT_TRUE(IsSkipHeld());  // SKIP mode still counts
  g_SystemFlags[kMsgSkipMode] = 0;
  EXPECT_FALSE(IsSkipHeld());  // Control needs the active window
}

TEST_F(SkipKeyTest, ReleaseLatchWaitsForControlToGoUpOnce) {
  Control(true);
  g_SystemFlags[kDisableCtrlSkip] = 1;
  EXPECT_FALSE(IsSkipHeld());
  EXPECT_FALSE(IsSkipHeld());
  EXPECT_EQ(g_SystemFlags[kDisableCtrlSkip], 1);
  Control(false);
  EXPECT_FALSE(IsSkipHeld());
  EXPECT_EQ(g_SystemFlags[kDisableCtrlSkip], 0);
  Control(true);
  EXPECT_TRUE(IsSkipHeld());
}

}  // namespace
