// Grid menu drawing: cell text alignment and clipping, the outline's alpha, the trailing
// punctuation rule, the scroll arrows and the items handed to the draw callback.
#include <gtest/gtest.h>

#include "tests/menu2/grid_menu_fixture.h"

namespace menu2_test {
namespace {

using namespace menu2;
using Cell = GridT<int, int>;

class GridDrawTest : public GridMenuTest {};

TEST_F(GridDrawTest, OutlineAlphaFollowsTheTextAlpha) {
  EXPECT_EQ(OutlineAlpha(0xFFFFFFFFu), 90);
  // The outline fades faster than the text: at about half the text alpha a straight proportion of
  // 90 would give 45, not 14.
  EXPECT_EQ(OutlineAlpha(0x80FFFFFFu), 14);
  EXPECT_EQ(OutlineAlpha(0x00FFFFFFu), 0);
}

TEST_F(GridDrawTest, TrailingFullWidthPunctuationMeasuresHalfWidth) {
  EXPECT_EQ(HalfWidthTrailingPunctuation("終わり。"), "終わり｡");
  // Trailing spaces are skipped when looking for the last character, and they are kept in the
  // result.
  EXPECT_EQ(HalfWidthTrailingPunctuation("まだ、 "), "まだ､ ");
  EXPECT_EQ(HalfWidthTrailingPunctuation("、途中"), "、途中");
  // Text with a line break is returned unchanged, even when its last line ends in punctuation.
  EXPECT_EQ(HalfWidthTrailingPunctuation("一行\n二行。"), "一行\n二行。");
  EXPECT_EQ(HalfWidthTrailingPunctuation(""), "");
}

TEST_F(GridDrawTest, CentredTextWithTheFlagIsPlacedAsIfHalfWidth) {
  auto menu = Make(0, 0, 200, 24, 0);
  D3DFont* font = menu->GetFont().get();
  ASSERT_NE(font, nullptr);
  CMenu2Item::SDrawParam p;
  p.font = font;
  p.width = 200;
  p.height = 24;
  const std::string text = "終わり。";
  const auto offset_for = [&](int flags) {
    CMenu2Item item(flags, std::string(text), any::CAny());
    p.item = &item;
    // A new cache for each call keeps the offset of one flag setting from being reused for the
    // other.
    std::array<uint32_t, 6> cache{};
    menu->DrawCellText(p, text.c_str(), -1, 0xFFFFFFFFu, 0, nullptr, 0x10000, &cache);
    float x;
    // DrawCellText leaves the horizontal offset as the bits of a float in word 4, so the bytes are
    // copied out instead of converting the integer.
    std::memcpy(&x, &cache[4], sizeof x);
    return x;
  };
  EXPECT_FLOAT_EQ(offset_for(0), (200 - TextWidth(font, text)) * 0.5f);
  EXPECT_FLOAT_EQ(offset_for(0x400), (200 - TextWidth(font, "終わり｡")) * 0.5f);
  // The narrower measure leaves more free space, and half of it goes to the left, so the flagged
  // text starts further right.
  EXPECT_GT(offset_for(0x400), offset_for(0));
}

TEST_F(GridDrawTest, SideColumnCellsCountFromTheFirstVisibleRow) {
  auto menu = Make(0, 0, 200, 48, 10);
  menu->SetEditLine(-1);
  for (int i = 0; i < 10; ++i) menu->AddItem(CMenu2Item(0, "side" + std::to_string(i), any::CAny()));
  menu->side_width = 60;
  // Rows are 24 pixels high, so a scroll of 48 makes row 2 the first visible one, and the 48-pixel
  // view shows rows 2 and 3.
  menu->SetScroll(0, 48);
  std::vector<std::pair<Cell, std::string>> drawn;
  menu->draw_item = [&](const CMenu2&, const CMenu2Item::SDrawParam& p) { drawn.push_back({p.cell, p.item->text}); };
  Frame([&] { menu->Draw(0); });
  // Ordinary cells carry their absolute row, side cells their row on the screen: cell {-1, 0}
  // comes with item "side2" because 0 + 2 rows scrolled off gives 2.
  const std::vector<std::pair<Cell, std::string>> expected = {
      {{0, 2}, "row2"}, {{0, 3}, "row3"}, {{-1, 0}, "side2"}, {{-1, 1}, "side3"}};
  EXPECT_EQ(drawn, expected);
}

TEST_F(GridDrawTest, NothingIsDrawnOutsideTheScrollArea) {
  auto menu = Make(40, 40, 60, 48, 0);
  for (const char* t : {"WWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWW"})
    menu->AddItem(CMenu2Item(0, t, any::CAny()));
  // Without side column and header the scroll area is the whole menu, 40..100 by 40..88. The
  // frame, bars, buttons and cursor are turned off because their pixels would count in the checks
  // below.
  menu->side_width = 0;
  menu->header_height = 0;
  menu->show_frame = 0;
  menu->show_scroll_bars = 0;
  menu->show_buttons = 0;
  menu->show_cursor = 0;
  const auto pixels = Frame([&] { menu->Draw(0); });
  // Some text has to show inside, or the zero counts outside would also hold for a menu that draws
  // nothing.
  EXPECT_GT(Lit(pixels, 40, 40, 100, 88), 50);
  EXPECT_EQ(Lit(pixels, 0, 0, kWidth, 40, 0), 0);
  EXPECT_EQ(Lit(pixels, 100, 0, kWidth, kHeight, 0), 0);
  EXPECT_EQ(Lit(pixels, 0, 88, kWidth, kHeight, 0), 0);
}

TEST_F(GridDrawTest, OverlayTestFalseSuppressesTheWholeDraw) {
  auto menu = Make(0, 0, 100, 48, 2);
  int items = 0, overlays = 0;
  menu->draw_item = [&](const CMenu2&, const CMenu2Item::SDrawParam&) { ++items; };
  menu->draw_overlay = [&](const CMenu2&, bool) { ++overlays; };
  menu->draw_overlay_test = [](const CMenu2&, bool) { return false; };
  Frame([&] { menu->Draw(0); });
  EXPECT_EQ(items + overlays, 0);
  menu->draw_overlay_test = [](const CMenu2&, bool) { return true; };
  Frame([&] { menu->Draw(0); });
  // The counters need no reset, since the suppressed draw left both at 0.
  EXPECT_EQ(items, 2);
  EXPECT_EQ(overlays, 1);
}

TEST_F(GridDrawTest, ArrowsAtTheEndAndWithWrap) {
  auto menu = Make(20, 20, 100, 48, 10);
  Frame();
  ASSERT_TRUE(menu->IsActive());
  // The request is cut to the end of the content: 10 rows of 24 less the 48-pixel view is 192.
  menu->SetScroll(0, 1000);
  menu->LayoutControls();
  EXPECT_TRUE(menu->button_shown[0]);
  EXPECT_FALSE(menu->button_shown[2]);
  EXPECT_FALSE(menu->button_shown[1] || menu->button_shown[3]);
  menu->SetWrap(false, true);
  // button_shown is worked out by LayoutControls, so it has to run again after the wrap setting
  // changes.
  menu->LayoutControls();
  EXPECT_TRUE(menu->button_shown[0] && menu->button_shown[2]);
}

}  // namespace
}  // namespace menu2_test
