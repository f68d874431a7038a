// The frame-rate overlay: its text from the frame counters, the display and the mouse, and
// green text in the content rectangle's corner only while it is switched on.
#include "app/overlay/frame_rate_overlay.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstring>
#include <vector>

#include "app/frame/frame_driver.h"
#include "app/settings/settings.h"
#include "app/window/content_rect.h"
#include "device/text/d3d_font.h"
#include "device/text/gdiplus_layer.h"
#include "platform/win/cursor.h"
#include "platform/win/key_state.h"
#include "platform/win/virtual_keys.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"

namespace {

// The content is 16:9: a width of 320 gives a height of 180, and the 60 rows left over are split
// into 30 above and 30 below.
constexpr int kWidth = 320, kHeight = 240;  // content rectangle (0, 30) - (320, 210)

class FrameRateOverlayTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    rasteriser_.emplace();
    ComputeContentRect(kWidth, kHeight);
    // The screen size is global to the process, so it is put back in TearDown for the tests that
    // follow.
    savedWidth_ = ScreenWidth;
    savedHeight_ = ScreenHeight;
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    // 30 frames in 0.5 s make the 60.00 that the text test expects.
    fpsShown = 30;
    fpsInterval = 0.5;
    platform::win::SetCursorPos(7, 9);
    platform::win::ClearKeyStates();
  }
  void TearDown() override {
    frameRateOverlayOn = false;
    fpsShown = 0;
    fpsInterval = 0.0;
    ScreenWidth = savedWidth_;
    ScreenHeight = savedHeight_;
    platform::win::ClearKeyStates();
    // The fonts go first, then the rasteriser, and the base class's TearDown runs last, the
    // reverse of the order in SetUp.
    ReleaseFrameRateOverlayFont();
    DestroyAllFonts();
    rasteriser_.reset();
    HeadlessDeviceTest::TearDown();
  }

  // Pixels of the back buffer that are mostly green and nothing else, after one overlay draw
  // over black.
  std::vector<std::pair<int, int>> GreenPixelsAfterDraw() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    DrawFrameRateOverlay();
    device_->EndScene();
    std::vector<std::pair<int, int>> green;
    ComPtr<IDirect3DSurface9> surface;
    // EXPECT is used because ASSERT needs a function returning void. If the lock fails, pBits
    // stays null and the loop below reads nothing.
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < kHeight && locked.pBits; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint32_t pixel;
        // Rows are stepped by Pitch, which may be larger than kWidth * 4.
        std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        // Smoothed glyph edges over black come out as darker greens, so at least half intensity
        // counts; a trace of red or blue rules a pixel out. 0x00FF00 passes, while white and
        // 0x004000 do not.
        if (g >= 0x80 && r == 0 && b == 0) green.emplace_back(x, y);
      }
    }
    surface->UnlockRect();
    return green;
  }

  int savedWidth_ = 0, savedHeight_ = 0;
  // Optional so that it can be created after the device and destroyed before it, rather than with
  // the fixture object.
  std::optional<test_support::FreshRasteriser> rasteriser_;
};

// The refresh rate and the display format depend on the adapter, so the expected text asks it for
// them; the rest is fixed by SetUp.
TEST_F(FrameRateOverlayTest, TextShowsRateDisplayFormatsAndMouse) {
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(g_D3DApplication->d3d->GetAdapterDisplayMode(g_D3DApplication->adapter, &mode), D3D_OK);
  const std::string expected = "FPS=60.00\r\n320x240(Win:" + std::to_string(mode.RefreshRate) + "Hz)\r\n" +
                               D3DFormatName(mode.Format, nullptr) + "(D16)\r\n(7,9)";
  EXPECT_EQ(FrameRateOverlayText(), expected);

  // No interval yet counts as 0.01 s; Scroll Lock toggled on marks a recording.
  fpsShown = 1;
  // One frame over the assumed 0.01 s gives 100.00.
  fpsInterval = 0.0;
  // A press and a release leave the key up but its toggle on, and the toggle is what the text
  // reads.
  platform::win::SetMessageKeyDown(platform::win::VK_SCROLL, true);
  platform::win::SetMessageKeyDown(platform::win::VK_SCROLL, false);
  // The first 16 characters are exactly the first line with its line break, so the display lines
  // are left out.
  EXPECT_EQ(FrameRateOverlayText().substr(0, 16), "FPS=100.00 REC\r\n");
}

TEST_F(FrameRateOverlayTest, GreenTextAppearsInTheContentCornerOnlyWhileOn) {
  EXPECT_TRUE(GreenPixelsAfterDraw().empty());
  ToggleFrameRateOverlay();
  ASSERT_TRUE(frameRateOverlayOn);
  const std::vector<std::pair<int, int>> green = GreenPixelsAfterDraw();
  // A low floor that shows text was drawn without depending on exact glyph shapes.
  EXPECT_GT(green.size(), 50u);
  for (const auto& [x, y] : green) {
    ASSERT_GE(y, contentRect.top) << x << ", " << y;
    // Four lines of 13 pixels take 52 rows, so the limit of 100 leaves room for line spacing.
    ASSERT_LT(y, contentRect.top + 100) << x << ", " << y;  // four lines of 13-pixel text
    ASSERT_LT(x, 200) << x << ", " << y;
  }
  ToggleFrameRateOverlay();
  EXPECT_TRUE(GreenPixelsAfterDraw().empty());
}

}  // namespace
