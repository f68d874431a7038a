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
    auto matrix = std::make_shared<D3DXMATRIXA16>();
    D3DXMatrixScaling(matrix.get(), scale, scale, 1.0f);
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 0.0f, top, 0.0f);
    D3DXMatrixMultiply(matrix.get(), matrix.get(), &move);
    velkor::draw::bone_t root(matrix, 1, 1, -1, 1, true, 1.0);
    core_->draws->prepare_all(root);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    {
      const velkor::graphic::screen_state_guard_t screen;
      root.apply_guards();
      core_->draws->draw_sorted(root);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  std::uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

  std::uint32_t saved_mip_levels_ = 1;
};

}  // namespace drawer_test
