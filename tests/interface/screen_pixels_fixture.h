#pragma once
// A headless 64 x 64 device over a temporary program folder with a battle core to draw: the
// core's 2D draw container is prepared and drawn under the identity, and the camera looks
// straight down the z axis (a point's screen depth is its z). Pictures and image records are
// written by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene3d/render_view.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/fld_file.h"
#include "tests/support/headless_device.h"
#include "tests/support/picture_table.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/fld_table_records.h"

namespace screen_test {

class ScreenPixelsFixture : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
    saved_mip_levels_ = g_TextureMipLevels;
    g_TextureMipLevels = 1;
    velkor::fld_table<velkor::imageinf_t>().unload();
    saved_view_ = velkor::render::current_view;
    velkor::render::current_view.viewport = {0, 0, 64, 64, 0.0f, 1.0f};
    D3DXMatrixIdentity(&velkor::render::current_view.transform);
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    life_ = std::make_shared<int>(1);
    core_->life->tokens.push_back(life_);
  }
  void TearDown() override {
    core_.reset();
    velkor::render::current_view = saved_view_;
    velkor::fld_table<velkor::imageinf_t>().unload();
    ClearImageCache();
    SetImageCacheEnabled(true);
    g_TextureMipLevels = saved_mip_levels_;
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // A one-colour picture bmp\<name>.png under image id `id`, centred on its position.
  void Picture(std::int32_t id, const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
    const float centred = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(pictures_.add(program_, id, name, width, height, argb, centred, centred));
  }

  // Prepares and draws the core's 2D nodes over opaque black.
  void DrawCore() {
    const velkor::draw::bone_t root(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0);
    core_->draws->prepare_all(root);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    core_->draws->draw_sorted(root);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  std::uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  test_support::PictureTable pictures_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::shared_ptr<int> life_;
  velkor::render::view_t saved_view_;
  std::uint32_t saved_mip_levels_ = 1;
};

}  // namespace screen_test
