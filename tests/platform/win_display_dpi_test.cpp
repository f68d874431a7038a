/*
 * Checks that GetDisplayDpi reports only finite, positive values and fails for monitors that do
 * not exist. Source stands in for the system and returns g_answer, so bad values can be fed in; it
 * is installed process-wide, which is why TearDown removes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/win/display_dpi.h"

namespace win = platform::win;

namespace {

win::DisplayDpi g_answer;
bool Source(win::HMONITOR monitor, win::DisplayDpi* dpi) {
  // Refusing every monitor but 2 lets one source show both an answer and a failure.
  if (monitor != 2) return false;
  *dpi = g_answer;
  return true;
}

class WinDisplayDpi : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  void TearDown() override { win::SetDisplayDpiSource(nullptr); }
};

}  // namespace

TEST_F(WinDisplayDpi, MonitorsThatDoNotExistReportNothing) {
  // The preset values reveal whether a failed call writes to its output.
  win::DisplayDpi dpi{1.0f, 2.0f};
  for (win::HMONITOR monitor : {win::HMONITOR{0}, win::HMONITOR{-1}, win::HMONITOR{1000}}) {
    EXPECT_FALSE(win::GetDisplayDpi(monitor, &dpi)) << monitor;
  }
  EXPECT_EQ(dpi.horizontal, 1.0f);
  EXPECT_FALSE(win::GetDisplayDpi(1, nullptr));
}

TEST_F(WinDisplayDpi, ARealDisplayReportsPositiveValuesOrNothing) {
  const int count = win::GetMonitorCount();
  // Monitors count from 1. With none present the loop is empty and the test passes.
  for (int i = 1; i <= count; ++i) {
    win::DisplayDpi dpi;
    if (win::GetDisplayDpi(i, &dpi)) {
      EXPECT_GT(dpi.horizontal, 0.0f);
      EXPECT_GT(dpi.vertical, 0.0f);
      EXPECT_TRUE(std::isfinite(dpi.horizontal) && std::isfinite(dpi.vertical));
    }
  }
}

TEST_F(WinDisplayDpi, ASourceStandsInAndItsNonsenseIsRefused) {
  win::SetDisplayDpiSource(Source);
  g_answer = {144.0f, 120.0f};
  win::DisplayDpi dpi;
  ASSERT_TRUE(win::GetDisplayDpi(2, &dpi));
  EXPECT_EQ(dpi.horizontal, 144.0f);
  EXPECT_EQ(dpi.vertical, 120.0f);
  EXPECT_FALSE(win::GetDisplayDpi(1, &dpi));
  for (float bad : {0.0f, -96.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    // Horizontal stays valid, so a single bad component must be enough for refusal.
    g_answer = {96.0f, bad};
    EXPECT_FALSE(win::GetDisplayDpi(2, &dpi)) << bad;
  }
}
