// The options menu drawn headless: its caption in cyan, and the row whose child is open in the
// highlight green.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/facilitator.h"
#include "camp/options/config_menu.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "scene/node/pre_shared.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace camp = velkor::camp;

class NoMenuFacility : public camp::facilitator_t {
 public:
  NoMenuFacility() : facilitator_t(true, false) {}
  void open(camp::system_t&) override {}
};

class CampOptionsPixelsTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    rasteriser_.emplace();
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
    ResetGameData();
    load_bt_text();
    for (int32_t id : {41, 61, 66, 67, 72, 80}) get_bt_text_group(0)[id] = "MMMMMMMM";
  }
  void TearDown() override {
    menu_.reset();
    system_.reset();
    reset_bt_text();
    ResetGameData();
    DestroyAllFonts();
    rasteriser_.reset();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  void Draw() {
    auto matrix = std::make_shared<D3DXMATRIXA16>();
    D3DXMatrixIdentity(matrix.get());
    velkor::draw::bone_t root(matrix, 0, 2, -1, 1, false, 1.0);
    system_->draws->prepare_all(root);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    {
      velkor::graphic::screen_state_guard_t screen;
      root.apply_guards();
      system_->draws->draw_sorted(root);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    pixels_ = test_support::OpaqueBackBufferPixels(device_);
  }
  int Count(uint32_t colour) const {
    int count = 0;
    for (uint32_t pixel : pixels_) count += (pixel & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return count;
  }

  std::optional<test_support::FreshRasteriser> rasteriser_;
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::shared_ptr<camp::system_t> system_;
  std::shared_ptr<camp::config_menu_t> menu_;
  std::vector<uint32_t> pixels_;
};

TEST_F(CampOptionsPixelsTest, CaptionInCyanAndTheChosenRowInHighlightGreen) {
  system_ =
      velkor::pre_shared::make<camp::system_t>(std::make_shared<NoMenuFacility>(), std::make_shared<camp::camp_io_t>());
  menu_ = velkor::pre_shared::make<camp::config_menu_t>(system_.get(), camp::node_t::path_t{});
  menu_->build();
  ASSERT_NE(menu_->menu(), nullptr);
  menu_->attach(true);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_GT(Count(0xff00ffff), 0) << "the caption";
  EXPECT_EQ(Count(0xff40ff80), 0);

  camp::highlight_row(*menu_, camp::kConfigGameOptions);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_GT(Count(0xff40ff80), 0) << "the decided row";
}

}  // namespace
