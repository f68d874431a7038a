// The save and load menus' pixels at 1280 x 720: slot backgrounds, thumbnails (plain, empty,
// darkened), the grey of a disabled slot's lines and the separator colour of each kind.
#include <gtest/gtest.h>

#include "menu2/grid_menu.h"
#include "platform/image/image.h"
#include "save/menus/save_load_menu.h"
#include "tests/save/menus/save_load_menu_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace save_menu_test {
namespace {

using Cell = menu2::GridT<int, int>;

// Rows are packed without padding, hence the stride of four bytes a pixel. A fatal gtest assertion
// cannot stand in a function that returns a value, so a failed encoding is recorded and the test
// goes on.
std::string SolidPng(int width, int height, uint32_t colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng({static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                          static_cast<uint32_t>(width * 4), reinterpret_cast<const uint8_t*>(pixels.data())},
                                         true, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

class SaveLoadMenuDrawTest : public SaveLoadMenuTest {
 protected:
  // The alpha byte is masked off, so expected colours are written as plain RRGGBB.
  uint32_t At(int x, int y) { return test_support::BackBufferPixel(device_, x, y) & 0xFFFFFFu; }
  // A page holds ten slots in two columns of five. Slot 105 has place 5 on its page, which is
  // column 1, row 0. The grid asked is the one of the current page, so the slot's page has to be
  // shown first.
  menu2::SRectF CellRect(int slot) {
    return Menu()->current_grid()->GetCellRect(Cell{(slot % 10) / 5, slot % 5});
  }
  // Where the thumbnail of a slot of the current page sits: its centre.
  std::pair<int, int> ThumbnailCentre(int slot) {
    const menu2::SRectF r = CellRect(slot);
    const auto& l = Menu()->layout;
    return {static_cast<int>(r.left + l.thumbnail_margin + l.thumbnail_width / 2),
            static_cast<int>(r.top + l.thumbnail_margin + l.thumbnail_height / 2)};
  }
  // Pixels of a rectangle whose colour is exactly `colour`.
  int Count(float left, float top, float right, float bottom, uint32_t colour) {
    const std::vector<uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
    int n = 0;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
      for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
        n += (pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu) == colour;
      }
    }
    return n;
  }
};

TEST_F(SaveLoadMenuDrawTest, ThumbnailsShowTheSnapshotTheEmptyImageOrADarkenedSnapshot) {
  // Written before the menu opens, because the fixture makes this folder the program folder where
  // menu images are looked up.
  program_.write("bmp/thumbnail_empty.png", SolidPng(16, 9, 0xFF0000FFu));
  Saves({1, 105});
  WritePicture(1, "start");
  WritePicture(105, "auto");
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  Frame();
  auto [x1, y1] = ThumbnailCentre(1);
  EXPECT_EQ(At(x1, y1), 0x808080u) << "the snapshot's grey";
  auto [x2, y2] = ThumbnailCentre(2);
  EXPECT_EQ(At(x2, y2), 0x0000FFu) << "the empty image";
  // Choosing a move source: the automatic slot cannot be one, its picture is darkened.
  Menu()->set_mode(save::kMoveSource, false, -1);
  // Slot 105 lies on page 105 / 10 = 10.
  Menu()->show_page(10);
  Frame();
  Frame();
  auto [x5, y5] = ThumbnailCentre(105);
  const uint32_t dark = At(x5, y5);
  // The grey 0x80 is 128, and four tenths of it is 51; two steps either way allow for rounding in
  // the blend.
  EXPECT_NEAR(static_cast<int>(dark & 0xFF), 0x80 * 4 / 10, 2) << std::hex << dark;
}

TEST_F(SaveLoadMenuDrawTest, APendingSlotIsRedAndAChosenSourceGreen) {
  Saves({3, 4});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  Menu()->set_mode(save::kCopySource, false, -1);
  Menu()->apply_operation(3, -1);  // source 3
  // Set by hand, so the pending colour is drawn without a question box lying over the menu.
  Menu()->pending_slot = 4;
  Frame();
  Frame();
  const menu2::SRectF source = CellRect(3), pending = CellRect(4);
  // Right bottom corners, away from texts and thumbnail: the backgrounds over black.
  const uint32_t green = At(static_cast<int>(source.right) - 3, static_cast<int>(source.bottom) - 3);
  const uint32_t red = At(static_cast<int>(pending.right) - 3, static_cast<int>(pending.bottom) - 3);
  // The pending background has red alone: about 0xA0 after blending over black, with green and
  // blue at zero.
  EXPECT_NEAR(static_cast<int>(red >> 16 & 0xFF), 0xA0, 2) << std::hex << red;
  EXPECT_EQ(red & 0xFFFF, 0u) << std::hex << red;
  // The red part 0xC0 at a strength of 0x64 out of 255 gives 192 * 100 / 255 = 75, and the green
  // part comes out near 100.
  EXPECT_NEAR(static_cast<int>(green >> 16 & 0xFF), 0xC0 * 0x64 / 255, 2) << std::hex << green;
  EXPECT_NEAR(static_cast<int>(green >> 8 & 0xFF), 0x64, 2) << std::hex << green;
  EXPECT_EQ(green & 0xFF, 0u) << std::hex << green;
}

// Slot 2 is empty and so cannot be loaded, while slot 1 can. Both are measured on the same page,
// the empty one for grey without a single white pixel, the used one for white.
TEST_F(SaveLoadMenuDrawTest, ADisabledSlotDrawsItsLinesInGrey) {
  Saves({1});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  Frame();
  const auto& l = Menu()->layout;
  auto text_area = [&](int slot) {
    const menu2::SRectF r = CellRect(slot);
    // Starts to the right of the thumbnail and the margins on both its sides, so the picture's own
    // pixels are not counted.
    return menu2::SRectF{r.left + l.thumbnail_margin * 2 + l.thumbnail_width, r.top, r.right, r.bottom};
  };
  const menu2::SRectF empty = text_area(2), used = text_area(1);
  EXPECT_GT(Count(empty.left, empty.top, empty.right, empty.bottom, 0x7F7F7Fu), 20);
  EXPECT_EQ(Count(empty.left, empty.top, empty.right, empty.bottom, 0xFFFFFFu), 0);
  EXPECT_GT(Count(used.left, used.top, used.right, used.bottom, 0xFFFFFFu), 20);
}

TEST_F(SaveLoadMenuDrawTest, SeparatorLinesTakeTheKindsColour) {
  for (bool saving : {true, false}) {
    SCOPED_TRACE(saving ? "save" : "load");
    ASSERT_TRUE(saving ? save::OpenSaveMenu(true, false) : save::OpenLoadMenu(true));
    Frame();
    Frame();
    const auto& l = Menu()->layout;
    const int middle = static_cast<int>(l.grid_left + l.grid_width / 2);
    // Two and a half cells down is the middle of the third row, clear of the row lines, so this
    // point hits the line between the columns.
    const int y = static_cast<int>(l.grid_top + l.cell_height * 2.5f);
    EXPECT_EQ(At(middle, y), saving ? 0x72869Eu : 0x9B7979u);
    const int row_line = static_cast<int>(l.grid_top + l.cell_height);
    // The line under the first row, two pixels in from its left end.
    EXPECT_EQ(At(static_cast<int>(l.grid_left) + 2, row_line), saving ? 0x72869Eu : 0x9B7979u);
    // The openers refuse while a script menu is open, so the save menu has to go before the load
    // menu can come.
    save::CloseAllToplevelMenus();
  }
}

}  // namespace
}  // namespace save_menu_test
