/*
 * Checks how a monitor's dpi is looked up and turned into a window's drawing scale. The fixture
 * opens a hidden SDL window, and the tests install a dpi source before asking, so the answers
 * don't depend on the real display. A source that answers 144 gives a scale of 144 / 96 = 1.5; one
 * that stays silent gives 96 dpi and a scale of 1. The source is global state, so it has to be
 * removed after each test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "device/graphics/application/dpi.h"
#include "platform/win/display_dpi.h"
#include "platform/win/window_object.h"

namespace win = platform::win;

namespace {

// Monitor 1 reports 144 dpi horizontally and vertically; `g_second` decides monitor 2.
bool g_second = false;
bool Source(win::HMONITOR monitor, win::DisplayDpi* dpi) {
  if (monitor == 1) {
    *dpi = {144.0f, 144.0f};
    return true;
  }
  if (monitor == 2 && g_second) {
    *dpi = {120.4f, 95.6f};
    return true;
  }
  return false;
}
bool Silent(win::HMONITOR, win::DisplayDpi*) { return false; }

class DeviceDpi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument keeps a driver already chosen in the environment; SDL reads the variable
    // during the init below.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    sdl_ = SDL_CreateWindow("dpi", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_.sdl = sdl_;
    g_second = false;
  }
  void TearDown() override {
    win::SetDisplayDpiSource(nullptr);
    // gtest runs TearDown even when an assertion in SetUp failed, so the window may still be null.
    if (sdl_) SDL_DestroyWindow(sdl_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* sdl_ = nullptr;
  win::Window window_;
};

}  // namespace

TEST_F(DeviceDpi, WindowOnA144DpiMonitorScalesByOneAndAHalf) {
  win::SetDisplayDpiSource(Source);
  const DpiScale scale = GetWindowDpiScale(&window_);
  EXPECT_EQ(scale.x, 1.5f);
  EXPECT_EQ(scale.y, 1.5f);
}

TEST_F(DeviceDpi, MonitorAnswersFirstThenTheWindowsDisplayThenNinetySix) {
  win::SetDisplayDpiSource(Source);
  g_second = true;
  MonitorDpi dpi = GetMonitorDpi(2, nullptr);
  EXPECT_EQ(dpi.x, 120u);  // rounded to whole dots
  EXPECT_EQ(dpi.y, 96u);
  g_second = false;
  dpi = GetMonitorDpi(2, &window_);  // the monitor is silent: the window's display answers
  EXPECT_EQ(dpi.x, 144u);
  dpi = GetMonitorDpi(0, nullptr);  // no monitor, no window: the primary display
  EXPECT_EQ(dpi.x, 144u);
  dpi = GetMonitorDpi(2, nullptr);  // a silent monitor without a window
  EXPECT_EQ(dpi.x, 96u);
  EXPECT_EQ(dpi.y, 96u);

  win::SetDisplayDpiSource(Silent);
  dpi = GetMonitorDpi(0, &window_);
  EXPECT_EQ(dpi.x, 96u);
  EXPECT_EQ(dpi.y, 96u);
  const DpiScale scale = GetWindowDpiScale(&window_);
  EXPECT_EQ(scale.x, 1.0f);
  EXPECT_EQ(scale.y, 1.0f);
}
