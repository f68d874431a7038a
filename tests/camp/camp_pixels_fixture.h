#pragma once
// A headless device with fonts and an empty program folder for drawing camp menus, and a count of
// the pixels of one colour in the drawn screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "tests/camp/camp_screen_draw.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace camp_test {

class CampPixelsTest : public test_support::HeadlessDeviceTest {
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
  // The built sample archive's files in the program folder, its game data and texts read anew.
  void UseSampleArchive(const char* pak) {
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(pak, program_.path()));
    ResetGameData();
    reset_bt_text();
    load_bt_text();
  }
  // Derived fixtures release their menus first.
  void TearDown() override {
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
    pixels_ = DrawCampScreen(device_, *system_, 1.0);
    ASSERT_FALSE(pixels_.empty());
  }
  int Count(uint32_t colour) const {
    int count = 0;
    for (uint32_t pixel : pixels_) count += (pixel & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return count;
  }

  std::optional<test_support::FreshRasteriser> rasteriser_;
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::shared_ptr<velkor::camp::system_t> system_;
  std::vector<uint32_t> pixels_;
};

}  // namespace camp_test
