/*
 * Checks a menu item's colours and revision counter, then the path from tool-tip text to balloon.
 * The default balloon turns a cell rectangle into an anchor point and leaves a pending balloon in
 * the widgets singleton. The serial it returns is what a balloon anchor later uses to take back
 * that balloon and no other. The balloon tests work on that shared pending balloon, so the order
 * of their show and hide calls matters.
 */
#include "menu2/menu2_item.h"

#include <gtest/gtest.h>

#include "tests/menu2/widgets_fixture.h"

namespace menu2_test {
namespace {

using menu2::CMenu2Item;

TEST(Menu2ItemTest, ColoursDimAndCountRevisions) {
  CMenu2Item item;
  EXPECT_EQ(item.revision, 1u);
  item.SetColor(0x80FFFFFFu);
  EXPECT_EQ(item.colour, 0x80FFFFFFu);
  EXPECT_EQ(item.unfocused_colour, 0x80FFFFFFu);
  // The inactive colour halves red, green and blue and keeps alpha: 0xFF becomes 0x7F here, and
  // 0x204060 becomes 0x102030 below.
  EXPECT_EQ(item.inactive_colour, 0x807F7F7Fu);
  // Three colour fields changed, so 1 + 3 = 4. Setting the same colour again changes none and adds
  // nothing.
  EXPECT_EQ(item.revision, 4u);
  item.SetColor(0x80FFFFFFu);
  EXPECT_EQ(item.revision, 4u);

  CMenu2Item coloured(0, std::string("x"), 0xFF204060u, any::CAny(7));
  EXPECT_EQ(coloured.inactive_colour, 0xFF102030u);
  coloured.revision = 0xFFFFFFFFu;
  coloured.SetHighlightColor();  // three changes, the wrap passes over 0
  // 0xFFFFFFFF goes to 1, then 2, then 3; counting 0 would have given 2.
  EXPECT_EQ(coloured.revision, 3u);
  EXPECT_EQ(coloured.colour, 0xFF40FF80u);
  EXPECT_EQ(coloured.inactive_colour, 0xFF40FF80u);

  std::string text = "moved";
  CMenu2Item moved(0x800, std::move(text), any::CAny(3));
  EXPECT_EQ(moved.text, "moved");
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(moved.colour, 0xFFFFFFFFu);
  EXPECT_EQ(moved.inactive_colour, 0xFF7F7F7Fu);
  EXPECT_FALSE(moved.text_cache);
}

class BalloonAnchorTest : public WidgetsTest {};

TEST_F(BalloonAnchorTest, DefaultBalloonAnchorsBelowTheCellMiddle) {
  const CMenu2Item::CDefaultBalloon balloon;
  // The default balloon never reads the menu.
  alignas(16) static char storage[16];
  const menu2::CMenu2* no_menu = reinterpret_cast<const menu2::CMenu2*>(storage);
  CMenu2Item item;
  CMenu2Item::SBalloonParam p{&item, 0, 10, 20, 100, 100};
  EXPECT_EQ(balloon(*no_menu, p), 0u);  // no tool-tip text
  EXPECT_FALSE(Widgets().pending_balloon);

  item.balloon_text = "tip";
  ASSERT_NE(balloon(*no_menu, p), 0u);
  ASSERT_TRUE(Widgets().pending_balloon);
  // The anchor is the cell's middle across, 10 + 100 / 2 = 60, and the smaller of 16 and half the
  // height down: 20 + 16 = 36, then 20 + 10 = 30.
  EXPECT_EQ(Widgets().pending_balloon->anchor_x, 60.0f);
  EXPECT_EQ(Widgets().pending_balloon->anchor_y, 36.0f);  // tall cell: 16 below the top
  p.height = 20;
  balloon(*no_menu, p);
  EXPECT_EQ(Widgets().pending_balloon->anchor_y, 30.0f);  // short cell: half its height
  EXPECT_NEAR(Widgets().pending_balloon->delay, 0.5, 1e-12);
}

TEST_F(BalloonAnchorTest, HideBalloonTouchesOnlyItsOwnBalloon) {
  const float at[2] = {5, 5};
  const int options[3] = {1, 0, 1};
  menu2::SBalloonAnchor mine;
  menu2::SBalloonAnchor other;
  other.serial = 12345;  // matches nothing
  mine.serial = Widgets().ShowBalloon("tip", at, options);
  ASSERT_NE(mine.serial, 0u);
  menu2::HideBalloon(other);
  // The serial is cleared even when it matched no balloon, so the anchor forgets it either way.
  EXPECT_EQ(other.serial, 0u);
  EXPECT_TRUE(Widgets().pending_balloon);

  menu2::ResetBalloonAnchor(mine);
  EXPECT_FALSE(Widgets().pending_balloon);
  EXPECT_EQ(mine.serial, 0u);
  EXPECT_EQ(mine.cell, (menu2::GridT<int, int>{-1, 0}));

  {
    menu2::SBalloonAnchor scoped;
    scoped.serial = Widgets().ShowBalloon("tip", at, options);
  }
  EXPECT_FALSE(Widgets().pending_balloon);  // an anchor takes its balloon with it
}

}  // namespace
}  // namespace menu2_test
