#pragma once
// Drawers drawn on the headless device: the core's 2D nodes under the HUD's 1280 x 720 scaled and
// moved down, over white, and read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/interface/hud/hud_frame_draw.h"
#include "tests/support/headless_device.h"

namespace drawer_test {

inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

class DrawerPixels : public test_support::HeadlessDeviceTest, protected DrawerFixture {
 protected:
  void SetUp() override {
    ClearImageCache();
    SetImageCacheEnabled(false);
    saved_mip_levels_ = g_TextureMipLevels;
    g_TextureMipLevels = 1;
  }
  void TearDown() override {
    // The widgets' textures go before the device does.
    ReleaseDrawers();
    cockpit_.reset();
    core_.reset();
    ClearImageCache();
    SetImageCacheEnabled(true);
    g_TextureMipLevels = saved_mip_levels_;
    HeadlessDeviceTest::TearDown();
  }
  virtual void ReleaseDrawers() {}

  void Draw(float scale, float top) {
    ASSERT_NO_FATAL_FAILURE(hud_test::DrawHudFrame(device_, *core_, scale, top, kWhite));
  }
  std::uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

  std::uint32_t saved_mip_levels_ = 1;
};

}  // namespace drawer_test
