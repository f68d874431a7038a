// The sample data's menu skin as the build draws it: sizes, metrics, and a menu drawn with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/graphics/resources/d3d_texture.h"
#include "tests/menu2/callback_menu_fixture.h"

namespace menu2_test {
namespace {

// A file that cannot be opened gives an empty string, not an error, and SetUp relies on that to
// name the file that failed.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SampleSkinTest : public CallbackMenuTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp returns only from that function, so it has to be
    // checked here before going on.
    ASSERT_NO_FATAL_FAILURE(CallbackMenuTest::SetUp());
    const std::filesystem::path art = MARROWEN_SAMPLE_ART_DIR;
    for (const char* name : {"bmp/frame0.png", "bmp/frame1.png", "bmp/frame2.png", "bmp/frame3.png",
                             "bmp/frame4.png", "bmp/frame5.png", "bmp/balloon.png",
                             "data/mainFrame.dat"}) {
      const std::string bytes = ReadFile(art / name);
      ASSERT_FALSE(bytes.empty()) << name;
      program_.write(name, bytes);
    }
    // Comes after the copies, so that the skin's files are already in the program folder when the
    // frame is loaded.
    menu2::LoadMenuFrame(GetResourcePathA(17, "frame.png"));
  }
};

TEST_F(SampleSkinTest, MetricsHaveMarginsAndOffsetsAndEveryImageLoads) {
  const std::array<int32_t, 16> metrics = menu2::LoadFrameMetrics();
  EXPECT_EQ(metrics[2], 4);
  EXPECT_EQ(metrics[5], 4);
  EXPECT_NE(metrics[6], 0);
  EXPECT_NE(metrics[9], 0);
  for (int i = 0; i < 6; ++i) {
    std::shared_ptr<D3DTexture> image = menu2::GetFrameImage(i);
    // Stops the test on a null image, which the next line would dereference.
    ASSERT_TRUE(image) << i;
    EXPECT_EQ(image->imageWidth, 32u);
  }
  for (int i = 0; i < menu2::kOldFrameTextureCount; ++i) {
    EXPECT_NE(menu2::OldFrameTextures()[i], nullptr) << i;
  }
}

TEST_F(SampleSkinTest, MenuDrawnWithTheSkinHasItsBorderLineAndTranslucentBackground) {
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 6);
  menu->view_height = 90;
  // The view height was changed by hand, so the layout is run again before the rectangles are
  // read. Six rows in 90 pixels leave half of them out of view, which is why a scroll thumb is
  // expected at the end.
  menu->Layout();
  CMenu::Activate(menu);
  const std::vector<uint32_t> pixels = Frame([] { DrawAllMenus(); });
  const int X = menu->inner_rect.left, Y = menu->inner_rect.top;
  // The line lies 4 to 6 pixels in from the outer edge (16 pixels out).
  const uint32_t line = Pixel(pixels, X - 11, Y + 40);
  // X - 11 is 5 pixels in from the outer edge at X - 16, so it falls on the line, while X - 14 is
  // only 2 pixels in.
  EXPECT_GT(line & 0xFF, 0xC0u);
  EXPECT_EQ(Pixel(pixels, X - 14, Y + 40), 0u) << "outside the line";
  const uint32_t background = Pixel(pixels, X - 2, Y + 40);
  EXPECT_GT(background & 0xFF, 0u);
  // The pixel outside the line is 0, so a blue that is above 0 but below 0x60 shows a background
  // that is drawn yet faint.
  EXPECT_LT(background & 0xFF, 0x60u);
  EXPECT_GT(menu->thumb_rect.bottom, menu->thumb_rect.top) << "six rows in a view of three";
}

}  // namespace
}  // namespace menu2_test
