// The status panel and the balloon drawn headless on a full camp screen, at the base scale and
// at 1.5: both sit where the layout puts them, scaled with the screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/facilitator.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/panel/status_viewer.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "platform/image/image.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_screen_draw.h"
#include "widget/balloon_box.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace camp = velkor::camp;

// Draws the camp's status panel and balloon into a headless device and reads single pixels back to
// check where they land. SetUp fills a program folder with one-colour frame and balloon pictures,
// so a pixel's colour tells which picture covers it. A test makes the system, opens a viewer and
// calls Draw, which refills pixels_; At and AnyOtherThan then look into that buffer with 1280 x
// 720 layout coordinates times scale_. The buffer is a snapshot, so Draw has to follow a change
// before it can be seen.
std::string SolidPng(uint32_t size, uint32_t colour) {
  const std::vector<uint32_t> pixels(size_t{size} * size, colour);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng({size, size, size * 4, reinterpret_cast<const uint8_t*>(pixels.data())},
                                         true, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

class CampPanelPixelsTest : public test_support::HeadlessDeviceTest, public ::testing::WithParamInterface<double> {
 protected:
  // Only frame0.png gets this colour. The other five frame pictures are grey, so reading it back
  // means the panel's filling was hit and not its edge.
  static constexpr uint32_t kFrameBackground = 0xff203040;

  void SetUp() override {
    scale_ = GetParam();
    // Both scales give whole sizes, 1280 x 720 and 1920 x 1080, so the casts lose nothing.
    width_ = static_cast<int>(1280 * scale_);
    height_ = static_cast<int>(720 * scale_);
    ASSERT_NO_FATAL_FAILURE(CreateDevice(width_, height_));
    rasteriser_.emplace();
    SetProgramFolder(program_.path().wstring());
    // Emptied and switched off so that no picture kept from an earlier test stands in for the ones
    // written below.
    ClearImageCache();
    SetImageCacheEnabled(false);
    const double scale = scale_;
    // The link captures a local copy of the scale and not the fixture, so it never reaches into a
    // destroyed test object.
    velkor::graphic::set_settings_links({[scale] { return scale; }, {}, nullptr});
    for (int i = 0; i < 6; ++i)
      program_.write("bmp/frame" + std::to_string(i) + ".png", SolidPng(16, i == 0 ? kFrameBackground : 0xff808080));
    program_.write("bmp/balloon.png", SolidPng(32, 0xffffffff));
    ResetGameData();
    load_bt_text();
    get_bt_text_group(0)[280] = "Level";
    get_bt_text_group(0)[285] = "Attack";
  }
  void TearDown() override {
    // The system goes first, while the fonts, the rasteriser and the device it was drawn with
    // still exist; the base class ends last.
    system_.reset();
    reset_bt_text();
    ResetGameData();
    velkor::graphic::set_settings_links({[] { return 1.0; }, {}, nullptr});
    DestroyAllFonts();
    rasteriser_.reset();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  void MakeSystem() {
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                       std::make_shared<camp::camp_io_t>());
  }
  void Advance(int frames) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = 1.0 / 60.0;
    state.running = true;
    for (int i = 0; i < frames; ++i) system_->advancers->advance_all(state);
  }
  // Draws the camp's 2D nodes under the screen scale over opaque black.
  void Draw() {
    pixels_ = camp_test::DrawCampScreen(device_, *system_, scale_);
    // At and AnyOtherThan index the buffer without a bounds check and rely on this size.
    ASSERT_EQ(pixels_.size(), size_t(width_) * height_);
  }
  // The pixel at a point of the 1280 x 720 layout.
  uint32_t At(double x, double y) const {
    // Truncates to a device pixel: at scale 1.5 the point (1100, 440) reads pixel (1650, 660). The
    // mask below drops alpha, so expected colours are given without it.
    const int px = static_cast<int>(x * scale_);
    const int py = static_cast<int>(y * scale_);
    return pixels_[size_t(py) * width_ + px] & 0xffffff;
  }
  // Whether any pixel of the layout rectangle differs from `colour`.
  bool AnyOtherThan(uint32_t colour, double left, double top, double right, double bottom) const {
    // The right and bottom edges are exclusive, so a rectangle down to 720 stops at the screen's
    // last row.
    for (int y = static_cast<int>(top * scale_); y < static_cast<int>(bottom * scale_); ++y)
      for (int x = static_cast<int>(left * scale_); x < static_cast<int>(right * scale_); ++x)
        if ((pixels_[size_t(y) * width_ + x] & 0xffffff) != colour) return true;
    return false;
  }

  double scale_ = 1.0;
  int width_ = 0;
  int height_ = 0;
  std::optional<test_support::FreshRasteriser> rasteriser_;
  // The comma runs UseTemporaryHomeOnce before the folder is constructed; its own result is
  // dropped.
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::shared_ptr<camp::system_t> system_;
  std::vector<uint32_t> pixels_;
};

TEST_P(CampPanelPixelsTest, StatusPanelFramesItsRowsAtTheRight) {
  MakeSystem();
  auto status = velkor::pre_shared::make<camp::status_viewer_t>(*system_);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(At(1100, 440), kFrameBackground & 0xffffff) << "inside the panel";
  EXPECT_EQ(At(900, 300), 0u) << "left of the panel";
  EXPECT_EQ(At(1100, 470), 0u) << "below the panel";
  EXPECT_EQ(At(1240, 300), 0u) << "right of the panel";
  EXPECT_TRUE(AnyOtherThan(kFrameBackground & 0xffffff, 930, 225, 1000, 250)) << "the level label is drawn";
  EXPECT_TRUE(AnyOtherThan(kFrameBackground & 0xffffff, 930, 285, 1010, 310)) << "the first stat label is drawn";
}

TEST_P(CampPanelPixelsTest, BalloonAlongTheBottomOnceShown) {
  MakeSystem();
  camp::balloon_viewer_t& balloon = *system_->balloon_viewer();
  // Held to the end of the test, so the hiding checked last comes from the show handle alone.
  camp::balloon_viewer_t::handle_t open = balloon.open(0);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_FALSE(AnyOtherThan(0, 0, 540, 1280, 720)) << "hidden until shown";

  std::shared_ptr<void> shown = balloon.show();
  Advance(1);
  ASSERT_NO_FATAL_FAILURE(Draw());
  // One frame of 1/60 s brings the box to exactly half opacity, a value a double holds without
  // rounding.
  EXPECT_EQ(balloon.box().alpha(), 0.5);
  const uint32_t inside = At(640, 632);
  EXPECT_NE(inside, 0u) << "the balloon fills its box";
  // Equal blue and green bytes mean grey. White at half opacity over black is about 0x80, and the
  // two bounds below leave room around it.
  EXPECT_EQ(inside & 0xff, (inside >> 8) & 0xff) << "grey: the white balloon at half opacity";
  EXPECT_LT(inside & 0xff, 0xf0u);
  EXPECT_GT(inside & 0xff, 0x40u);
  EXPECT_EQ(At(150, 632), 0u) << "left of the balloon";
  EXPECT_EQ(At(1130, 632), 0u) << "right of the balloon";
  EXPECT_EQ(At(640, 530), 0u) << "above the balloon";

  // No Advance follows: dropping the handle hides the balloon at once, without a fade.
  shown.reset();
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_FALSE(AnyOtherThan(0, 0, 540, 1280, 720)) << "hidden again with the show handle";
}

INSTANTIATE_TEST_SUITE_P(Scales, CampPanelPixelsTest, ::testing::Values(1.0, 1.5));

}  // namespace
