// A camp screen has no field, whose renderer draws every model elsewhere: the camp's 3D holder
// draws its figures' models itself, over its background picture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camp/camp_io.h"
#include "camp/facility/barn.h"
#include "camp/system/camp_system.h"
#include "camp/system/holder3d.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/resources/image_cache.h"
#include "interface/shape/model_shape.h"
#include "platform/image/image.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_screen_draw.h"
#include "tests/camp/quiet_barn.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
using velkor::Interface::actorinf_t;

// Serves both as the colour written into the background picture and as the value compared with the
// screen. Its alpha is ff, matching what At forces.
constexpr uint32_t kBarnColour = 0xffc02010u;


// Builds a small program folder with one plain background and one box model, so any pixel that
// differs from the background colour must come from the figure.
class BarnFigureTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
    ResetGameData();
    // The picture and the model are written before the camp system is made, so they are in place
    // by the time the system or a figure looks for them.
    program_.write("bmp/bg_barn.png", camp_test::SolidPng(64, 64, kBarnColour));
    program_.write("box.txt",
                   "ticks 4800\nframe root - 0 0 0\nmesh body root\nmaterial skin 1 1 1 1\nmaterialname skin\n"
                   "box 0 0.5 0 1 1 1 0 root\n");
    std::filesystem::create_directories(program_.path() / "mesh" / "ENEMY");
    // The data tool turns the text description into the .x file that ShowBox later names as
    // ENEMY\BOX.
    const test_support::ProgramRun run = test_support::RunDataTool(
        {"xfile", "write", (program_.path() / "box.txt").string(), (program_.path() / "mesh" / "ENEMY" / "BOX.x").string()},
        program_.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    io_ = std::make_shared<camp::camp_io_t>();
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::QuietBarn>("bg_barn"), io_);
  }
  void TearDown() override {
    // The figure goes before the camp whose 3D holder it was made from. The global current_system
    // is cleared too, so that it does not keep a camp alive past the device.
    figure_.reset();
    system_.reset();
    camp::current_system.reset();
    io_.reset();
    ResetGameData();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The record is zeroed and only its kind and size are set, so the rest of the figure's settings
  // are zero. The caller must keep the returned shape, as releasing it takes the figure off the
  // screen.
  std::shared_ptr<velkor::Interface::model_shape_t> ShowBox(float x, float y) {
    actorinf_t record;
    std::memset(&record, 0, sizeof record);
    record.figure_kind = 'M';
    record.size_factor = 1.0f;
    auto shape = velkor::Interface::make_model_shape(io_->get_has_3d(), record, "ENEMY\\BOX");
    shape->set_position(x, y);
    return shape;
  }
  // Pixels are stored row by row, 1280 to a row, so (640, 385) is element 385 * 1280 + 640 =
  // 493440. The alpha is forced to ff so that only the colour decides a comparison.
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 1280 + x] | 0xff000000u; }

  test_support::TempFolder program_;
  std::shared_ptr<camp::camp_io_t> io_;
  std::shared_ptr<camp::system_t> system_;
  std::shared_ptr<velkor::Interface::model_shape_t> figure_;
};

TEST_F(BarnFigureTest, TheFigureStandsOverTheBackgroundAtItsScreenPoint) {
  ASSERT_NE(io_->get_has_3d(), nullptr);
  ASSERT_TRUE(io_->holder3d()->has_background());
  // The position is the figure's foot: row 385 lies 15 pixels above it, inside the box, and row
  // 600 lies well below.
  figure_ = ShowBox(640.0f, 400.0f);
  ASSERT_NE(figure_->figure_model(), nullptr);
  const std::vector<uint32_t> pixels = camp_test::DrawCampScreen(device_, *system_, 1.0);
  ASSERT_FALSE(pixels.empty());
  EXPECT_NE(At(pixels, 640, 385), kBarnColour) << "the box just above its foot";
  // The picture is only 64 x 64, so finding its colour here also shows that the background reaches
  // far beyond its own size.
  EXPECT_EQ(At(pixels, 640, 600), kBarnColour) << "below the foot the barn shows";
  EXPECT_EQ(At(pixels, 100, 100), kBarnColour);

  // Drops the last reference the test holds, then draws again: the point that showed the box must
  // return to the background colour.
  figure_.reset();
  const std::vector<uint32_t> after = camp_test::DrawCampScreen(device_, *system_, 1.0);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(At(after, 640, 385), kBarnColour) << "a released figure leaves the screen";
}

}  // namespace
