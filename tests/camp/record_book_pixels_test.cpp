// The record book drawn headless: a current companion's row in yellow, a race never met in grey.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/record_book_rows.h"
#include "camp/menu/record_menu.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_screen_draw.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace camp = velkor::camp;

class CampRecordBookPixelsTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    rasteriser_.emplace();
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
    ResetGameData();
    load_bt_text();
  }
  void TearDown() override {
    list_.reset();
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

  int Count(uint32_t colour) const {
    int count = 0;
    for (uint32_t pixel : pixels_) count += (pixel & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return count;
  }

  std::optional<test_support::FreshRasteriser> rasteriser_;
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::shared_ptr<camp::system_t> system_;
  std::shared_ptr<camp::record_menu_t> menu_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
  std::vector<uint32_t> pixels_;
};

TEST_F(CampRecordBookPixelsTest, ACompanionsRowIsDrawnYellowAndAnUnmetRaceGrey) {
  velkor::data::valets_section().modify()[20].unit_id = 20;
  get_bt_text_group(1)[20] = "MMMMMMMM";
  get_bt_text_group(1)[21] = "WWWWWWWW";
  const std::vector<velkor::info::racenoinf_t> numbers = {{camp::kThisGameRecordKind, 20, 101},
                                                          {camp::kThisGameRecordKind, 21, 102}};
  system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                     std::make_shared<camp::camp_io_t>());
  list_ = velkor::pre_shared::make<camp::itemlike_menu_t>(
      system_.get(), camp::node_t::path_t{},
      std::make_unique<camp::record_menu_t::plugin_t>(system_.get(), camp::record_list_kind::book, numbers),
      camp::itemlike_menu_t::decide_t{});
  list_->build();
  ASSERT_NE(list_->menu(), nullptr);
  list_->attach(true);
  pixels_ = camp_test::DrawCampScreen(device_, *system_, 1.0);
  ASSERT_FALSE(pixels_.empty());
  EXPECT_GT(Count(0xffffff00), 20) << "the companion's name and numbers";
  EXPECT_GT(Count(0xff808080), 20) << "the race never met";
}

}  // namespace
