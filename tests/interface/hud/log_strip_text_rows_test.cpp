// Where the log strip's newest line shows: its capitals stand inside the bottom row, on or above
// the screen's lower edge, with the sample's own fonts drawn through the menu font factory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/interface/hud/hud_frame_draw.h"
#include "tests/interface/hud/log_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

class LogStripTextRows : public test_support::HeadlessDeviceTest, protected log_test::LogFixture {
 protected:
  void TearDown() override {
    // The texts' glyph textures go before the device.
    cockpit_.reset();
    core_.reset();
    HeadlessDeviceTest::TearDown();
  }
  // The first and last buffer rows where the line's white text shows over the black ground.
  std::pair<int, int> InkRows() {
    const std::vector<std::uint32_t> pixels = test_support::BackBufferPixels(device_);
    int first = -1;
    int last = -1;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < 300; ++x) {
        if (((pixels[static_cast<std::size_t>(y) * kWidth + x] >> 8) & 0xff) <= 160) continue;
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
    return {first, last};
  }

  test_support::FreshRasteriser rasteriser_;
};

// The HUD's 720 rows over a taller buffer: what would fall past the screen's edge shows below
// row 720 instead of being cut.
TEST_F(LogStripTextRows, TheNewestLineStandsInsideTheBottomRow) {
  test_support::UseTemporaryHomeOnce();
  ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
  Line("HALT");
  Pass(0.5);
  ASSERT_NO_FATAL_FAILURE(hud_test::DrawHudFrame(device_, *core_, 1.0f, 0.0f, 0xFF000000));
  const auto [top, bottom] = InkRows();
  ASSERT_GE(top, 0) << "the line was not drawn";
  EXPECT_GE(top, 696) << "the line reaches into the row above";
  EXPECT_LE(bottom, 720) << "the line's foot falls past the screen's edge";
}

}  // namespace
