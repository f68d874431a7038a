// Scroll buttons cut from frame images 4 and 5, and the scroll bar's thumb and hit rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "menu2/image_appearance.h"
#include "menu2/scroll_bar_appearance.h"
#include "tests/menu2/menu2_fixture.h"

namespace menu2 {
namespace {

// Checks the geometry of the two appearance classes by computing rectangles, laying out vertices
// and reading back drawn pixels. Button tests choose a kind in the constructor, set `state`, then
// ask for the rectangle or render a frame. Scroll bar tests set range, position and page first and
// call `Layout` afterwards, because `count` and `positions` are results of that call. The frame
// images are written in `SetUp`, before a test body constructs an appearance.
class ButtonScrollBarTest : public menu2_test::MenuDrawTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MenuDrawTest::SetUp());
    WriteFrameImages(32);
  }
};

TEST_F(ButtonScrollBarTest, LeftButtonSourceAndPressedOffsets) {
  CStandardButtonAppearance left(1);
  EXPECT_EQ(left.images[0].source[0], 1);
  EXPECT_EQ(left.images[0].source[1], 1);
  EXPECT_EQ(left.images[0].source[2], 15);
  EXPECT_EQ(left.images[0].source[3], 31);
  EXPECT_EQ(left.images[0].offset[0], -7);
  EXPECT_EQ(left.images[0].offset[1], -15);
  EXPECT_EQ(left.images[1].offset[0], -6);
  EXPECT_EQ(left.images[1].offset[1], -13);
  EXPECT_EQ(left.images[2].offset[0], -8);
  EXPECT_EQ(left.images[2].offset[1], -17);
  left.state = 2;
  SAppearanceParam p = MakeParam(50, 50);
  // The rectangle comes from image 0 even in state 2: 50 - 7 = 43 and 50 - 15 = 35, plus the 14 x
  // 30 source. The hit area therefore stays put while the pressed image shifts.
  const SRectF r = left.GetRect(p);
  EXPECT_EQ(r.left, 43);
  EXPECT_EQ(r.top, 35);
  EXPECT_EQ(r.right, 57);
  EXPECT_EQ(r.bottom, 65);
  // The left edge counts as inside and the right edge as outside.
  const float inside[2] = {43, 64.5f}, outside[2] = {57, 50};
  EXPECT_TRUE(left.HitTest(inside, p));
  EXPECT_FALSE(left.HitTest(outside, p));

  CStandardButtonAppearance none(-1);
  EXPECT_FALSE(none.images[0].texture);
}

TEST_F(ButtonScrollBarTest, PressedButtonDrawsItsOwnImageShifted) {
  CStandardButtonAppearance up(0);
  up.state = 1;
  SAppearanceParam p = MakeParam(100, 80);
  const std::vector<uint32_t> pixels = Frame([&] { up.Render(p); });
  // Source 14 x 14 at offset (-7, -7) + (1, 2); (int)(v + 0.5) truncates -5.5 to -5.
  EXPECT_EQ(Pixel(pixels, 95, 76), 0xFFFF00u);
  EXPECT_EQ(Pixel(pixels, 94, 80), 0u);
  EXPECT_EQ(Pixel(pixels, 95, 75), 0u);
  // The last lit pixel is 95 + 14 - 1 = 108 across and 76 + 14 - 1 = 89 down.
  EXPECT_EQ(Pixel(pixels, 108, 89), 0xFFFF00u);
  EXPECT_EQ(Pixel(pixels, 109, 89), 0u);
  EXPECT_EQ(Pixel(pixels, 108, 90), 0u);
}

TEST_F(ButtonScrollBarTest, PageZeroHasNoBodyAndTheCapsMeet) {
  const float origin[2] = {-2.0f, 0}, margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  CStandardScrollBarAppearance bar(100, 0, origin, margins);
  bar.position = 50;
  bar.Layout();
  // With a page of 0 the two caps are the whole thumb; a body adds the third piece.
  ASSERT_EQ(bar.count, 2);
  EXPECT_EQ(bar.positions[2].y, 49.5f);  // the top cap ends ...
  EXPECT_EQ(bar.positions[4].y, 49.5f);  // ... where the bottom cap starts
  bar.page = 0.2f;
  bar.Layout();
  ASSERT_EQ(bar.count, 3);
  // Thumb start (50 - 0) x (100 - 20) / 100 = 40; body of 20 rows from there.
  EXPECT_EQ(bar.positions[0].y, 39.5f);
  EXPECT_EQ(bar.positions[2].y, 59.5f);
}

TEST_F(ButtonScrollBarTest, HorizontalBarRectanglesStaySorted) {
  const float origin[2] = {-2.0f, 0}, margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  CStandardScrollBarAppearance bar(100, 1, origin, margins);
  bar.page = 0.5f;
  SAppearanceParam p = MakeParam(0, 0);
  const SRectF track = bar.GetTrackRect(p);
  // Turning the bar on its side must not swap an edge pair, or hit tests on the rectangle would
  // fail.
  EXPECT_LT(track.left, track.right);
  EXPECT_LT(track.top, track.bottom);
  EXPECT_NEAR(track.right - track.left, 100 + 8, 1e-3);  // along x now
  EXPECT_NEAR(track.bottom - track.top, 8, 1e-3);
  const SRectF thumb = bar.GetThumbRect(p);
  EXPECT_LT(thumb.left, thumb.right);
  const float on_thumb[2] = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  EXPECT_TRUE(bar.HitThumb(on_thumb, p));
  EXPECT_FALSE(bar.HitAfterThumb(on_thumb, p));
}

TEST_F(ButtonScrollBarTest, EmptyRangeKeepsTheThumbAtTheStart) {
  const float origin[2] = {0, 0}, margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  CStandardScrollBarAppearance bar(100, 0, origin, margins);
  // An empty range would make the thumb formula divide by zero, so the start is pinned to 0
  // although the position is 9.
  bar.range_min = bar.range_max = 5;
  bar.position = 9;
  bar.page = 0.3f;
  EXPECT_EQ(bar.ThumbStart(), 0.0f);
  SAppearanceParam p = MakeParam(0, 0);
  const SRectF thumb = bar.GetThumbRect(p);
  EXPECT_FALSE(std::isnan(thumb.top));
  bar.Layout();
  // The page of 0.3 still gives the thumb a body.
  EXPECT_EQ(bar.count, 3);
}

}  // namespace
}  // namespace menu2
