// Images that controls show in place of their own face: kept by the dialog model and drawn by
// the renderer in the control's rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/imgui/dialog_renderer.h"
#include "platform/win/dialog.h"

namespace {

using namespace platform::win;

// Answering 1 to WM_INITDIALOG leaves the initial focus to the dialog manager.
INT_PTR Quiet(Dialog*, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

const DialogItemTemplate kItems[] = {
    {.id = 5, .kind = ControlKind::Static, .x = 10, .y = 10, .cx = 60, .cy = 30, .style = SS_OWNERDRAW},
};
const DialogTemplate kLayout{.id = 601, .font_points = 9, .cx = 100, .cy = 60, .items = kItems};

// Builds an opaque image of one colour, four bytes a pixel, so that scaling cannot change the
// colour a test looks for.
std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return rgba;
}

class DialogImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = CreateDialogParamA(kLayout, nullptr, &Quiet, 0);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override { DestroyWindow(dialog); }
  Dialog* dialog = nullptr;
};

TEST_F(DialogImageTest, ImageIsCopiedReplacedAndRemovedAndBadSizesAreRefused) {
  ControlImage image;
  EXPECT_FALSE(GetDlgItemImage(dialog, 5, &image));
  std::vector<uint8_t> pixels = Solid(2, 3, 1, 2, 3);
  ASSERT_TRUE(SetDlgItemImage(dialog, 5, 2, 3, pixels.data()));
  pixels[0] = 99;  // the control keeps its own copy
  ASSERT_TRUE(GetDlgItemImage(dialog, 5, &image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 3);
  // 2 x 3 pixels of 4 bytes each.
  ASSERT_EQ(image.rgba.size(), 24u);
  EXPECT_EQ(image.rgba[0], 1);
  // The buffer holds just 24 bytes, so an oversized image must be refused before its pixels are
  // read. Zero in one direction is refused as well; only 0 x 0 with a null pointer, used further
  // down, removes the image.
  for (auto [width, height] : {std::pair{0, 3}, {2, -1}, {kMaxControlImageSide + 1, 1}, {1, kMaxControlImageSide + 1}}) {
    EXPECT_FALSE(SetDlgItemImage(dialog, 5, width, height, pixels.data())) << width << "x" << height;
  }
  EXPECT_FALSE(SetDlgItemImage(dialog, 77, 2, 3, pixels.data()));
  ASSERT_TRUE(GetDlgItemImage(dialog, 5, &image));
  EXPECT_EQ(image.width, 2);  // a refused image leaves the old one
  ASSERT_TRUE(SetDlgItemImage(dialog, 5, 0, 0, nullptr));
  EXPECT_FALSE(GetDlgItemImage(dialog, 5, &image));
}

TEST_F(DialogImageTest, RendererDrawsTheImageInTheControlRectangle) {
  RECT rect{};
  ASSERT_TRUE(GetControlRect(GetDlgItem(dialog, 5), &rect));
  const std::vector<uint8_t> image = Solid(8, 4, 200, 30, 40);
  ASSERT_TRUE(SetDlgItemImage(dialog, 5, 8, 4, image.data()));
  std::vector<uint8_t> shot;
  int width = 0;
  int height = 0;
  // Drawing needs an OpenGL display, so a machine without one skips the test instead of failing
  // it.
  if (!platform::imgui::SnapshotDialog(dialog, &shot, &width, &height)) GTEST_SKIP() << "no OpenGL display";
  // Makes sure the farthest pixel sampled below, one past the right edge, still lies inside its
  // row of the picture.
  ASSERT_GT(width, rect.right + 1);
  ASSERT_GT(height, rect.bottom);
  auto colour_at = [&](int x, int y) {
    // Rows follow one another without padding, and the alpha byte is left out of the result.
    const uint8_t* p = &shot[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  const int middle = (rect.top + rect.bottom) / 2;
  // 200, 30, 40 in hexadecimal is C8 1E 28. The 8 x 4 image must fill the whole control, so both
  // the centre and a pixel next to the corner have its colour, while pixels just outside the left
  // and right edges do not.
  EXPECT_EQ(colour_at((rect.left + rect.right) / 2, middle), 0xC81E28u);
  EXPECT_EQ(colour_at(rect.left + 1, rect.top + 1), 0xC81E28u);
  EXPECT_NE(colour_at(rect.left - 2, middle), 0xC81E28u);
  EXPECT_NE(colour_at(rect.right + 1, middle), 0xC81E28u);
}

}  // namespace
