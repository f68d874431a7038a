// Grid menu model, layout, scrolling and cursor navigation.
#include <gtest/gtest.h>

#include "menu2/callback_menu_links.h"
#include "tests/menu2/grid_menu_fixture.h"

namespace menu2_test {
namespace {

using namespace menu2;
using Cell = GridT<int, int>;

// The link functions capture nothing and so report through these globals. A value of -1 means that
// the function was not called.
platform::win::POINT g_warp{-1, -1};
int g_glide_x = -1, g_glide_y = -1;

class GridLayoutTest : public GridMenuTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GridMenuTest::SetUp());
    // Starts from the links already installed so that only the two pointer functions are replaced.
    SMenuShellLinks links = MenuShellLinks();
    links.warp_pointer = [](int x, int y) { g_warp = {x, y}; };
    links.set_glide_target = [](int x, int y) {
      g_glide_x = x;
      g_glide_y = y;
    };
    SetMenuShellLinks(links);
    // Globals outlive a test, so the values left by the previous one are cleared here.
    g_warp = {-1, -1};
    g_glide_x = g_glide_y = -1;
  }
};

TEST_F(GridLayoutTest, AutoSizeFitsWidestTextAndCentresOnTheScreen) {
  SMenuShellLinks links = MenuShellLinks();
  // A fixed screen makes the centred position predictable.
  links.screen_limits = [] { return platform::win::RECT{0, 0, 1280, 720}; };
  SetMenuShellLinks(links);
  auto menu = Make(kAutoSize, kAutoSize, kAutoSize, kAutoSize, 0);
  for (const char* text : {"short", "the widest row", "middling"}) menu->AddItem(CMenu2Item(0, text, any::CAny()));
  menu->AutoSize();
  D3DFont* font = menu->GetFont().get();
  ASSERT_NE(font, nullptr);
  const int widest = std::max({TextWidth(font, "short"), TextWidth(font, "the widest row"), TextWidth(font, "middling")});
  ASSERT_GT(widest, 0);
  // Adding 0.9 before cutting to a whole number rounds fractions up, while a whole width such as
  // this one stays as it is.
  EXPECT_EQ(menu->size[0], static_cast<float>(static_cast<int>(widest + 0.0 + 0.9)));
  EXPECT_EQ(menu->size[1], 72.0f);  // 3 rows of (int)(20 * 1.2 + 0.5)
  EXPECT_EQ(menu->position[0], static_cast<float>(static_cast<int>((1280 - menu->size[0]) * 0.5 + 0.5)));
  // (720 - 72) / 2 = 324.
  EXPECT_EQ(menu->position[1], 324.0f);
  EXPECT_EQ(menu->side_width, 0.0f);
  EXPECT_EQ(menu->header_height, 0.0f);
}

TEST_F(GridLayoutTest, SideColumnTakesOneCellWidthWhenAHeldItemHasText) {
  auto menu = Make(0, 0, 300, 100, 2, 2);
  menu->side_width = 0;
  // Two lines share the 300 pixels. Once the side column has text it takes an equal share, which
  // makes three columns of 100, and the scroll area starts to the right of it.
  EXPECT_EQ(menu->GetCellSize()[0], 150.0f);
  menu->SetEditLine(-1);
  menu->AddItem(CMenu2Item(0, "label", any::CAny()));
  EXPECT_EQ(menu->GetCellSize()[0], 100.0f);
  EXPECT_EQ(menu->side_cell_size[0], 100.0f);
  EXPECT_EQ(menu->GetScrollArea()[0], 100.0f);
}

TEST_F(GridLayoutTest, HeaderRowAppearsWithTheFirstHeaderText) {
  auto menu = Make(0, 0, 200, 100, 3);
  menu->header_height = 0;
  // The header size is worked out inside GetCellSize, so it is called before each look at
  // header_cell_size.
  menu->GetCellSize();
  EXPECT_EQ(menu->header_cell_size[1], 0.0f);
  EXPECT_TRUE(menu->SetLineHeader(CMenu2Item(0, "Name", any::CAny()), 0));
  EXPECT_FALSE(menu->SetLineHeader(CMenu2Item(0, "x", any::CAny()), 1));
  menu->GetCellSize();
  EXPECT_EQ(menu->header_cell_size[1], 24.0f);
  EXPECT_EQ(menu->GetScrollArea()[1], 24.0f);

  auto explicit_header = Make(0, 0, 200, 100, 3);
  explicit_header->header_height = 30;
  // A height that is set is used as it stands, even with no header text.
  EXPECT_EQ(explicit_header->GetScrollArea()[1], 30.0f);
}

TEST_F(GridLayoutTest, ScrollClampsAndSnapsHalfAwayFromZero) {
  auto menu = Make(0, 0, 100, 120, 10);
  menu->side_width = 0;
  menu->header_height = 0;
  EXPECT_TRUE(menu->SetScroll(0, 500));
  // Ten rows of 24 are 240 pixels, so a 120-pixel view can scroll by 120 at most.
  EXPECT_EQ(menu->scroll[1], 120.0f);
  EXPECT_EQ(menu->applied_scroll[1], 120.0f);
  struct Case {
    uint8_t snap;
    float request;
    float applied;
  };
  // With snapping, 58 / 24 is about 2.4 and goes to row 2 at 48, while 60 / 24 is exactly 2.5 and
  // goes up to row 3 at 72. Without it the offset is only rounded to whole pixels. A negative
  // request stops at 0.
  for (const Case c : {Case{1, 58, 48}, Case{1, 60, 72}, Case{0, 37.5f, 38}, Case{1, -5, 0}}) {
    menu->snap_scroll_y = c.snap;
    menu->SetScroll(0, c.request);
    EXPECT_EQ(menu->applied_scroll[1], c.applied) << c.request;
  }
  EXPECT_EQ(menu->scroll[0], 0.0f);  // nothing to scroll sideways
}

TEST_F(GridLayoutTest, ScrollToCellIgnoresOnePixelOfOverhang) {
  auto menu = Make(0, 0, 100, 121, 10);
  menu->side_width = 0;
  menu->header_height = 0;
  menu->snap_scroll_y = 0;
  // Row 5 spans 120..144 in a 121-pixel view: 23 pixels out.
  EXPECT_TRUE(menu->ScrollToCell({0, 5}));
  EXPECT_EQ(menu->scroll[1], 23.0f);
  menu->SetScroll(0, 0);
  menu->SetSize(100, 143);  // row 5 sticks out by one pixel
  // The row ends at 144 and the view at 143. One pixel is tolerated, so nothing moves and the
  // result is false.
  EXPECT_FALSE(menu->ScrollToCell({0, 5}));
  EXPECT_EQ(menu->scroll[1], 0.0f);
}

TEST_F(GridLayoutTest, LineCountAndItemLookups) {
  auto menu = Make(0, 0, 100, 100, 2, 2);
  // A count of 0 is accepted but raised to 1, so a menu keeps at least one line.
  EXPECT_TRUE(menu->SetLineCount(0));
  EXPECT_EQ(menu->LineCount(), 1u);
  menu->SetLineCount(2);
  menu->SetEditLine(1);
  EXPECT_FALSE(menu->SetLineCount(1));
  EXPECT_EQ(menu->LineCount(), 2u);
  menu->SetEditLine(-1);
  menu->AddItem(CMenu2Item(0, "held", any::CAny()));
  ASSERT_NE(menu->GetItem({-1, 0}), nullptr);
  EXPECT_EQ(menu->GetItem({-1, 0})->text, "held");
  // Only line -1 names the held items; other negative lines, rows past the end and lines that do
  // not exist all give null.
  EXPECT_EQ(menu->GetItem({-2, 0}), nullptr);
  EXPECT_EQ(menu->GetItem({0, 2}), nullptr);
  EXPECT_EQ(menu->GetItem({5, 0}), nullptr);
}

TEST_F(GridLayoutTest, PageSizeComesFromTheViewUnlessGiven) {
  auto menu = Make(0, 0, 100, 120, 20);
  // One line across and 120 / 24 = 5 rows down. A value set in page_size replaces only its own
  // direction.
  EXPECT_EQ(menu->GetPageSize(), (Cell{1, 5}));
  menu->page_size[1] = 3;
  EXPECT_EQ(menu->GetPageSize(), (Cell{1, 3}));
}

struct MoveCase {
  const char* name;
  std::vector<int> flags;  // item flags of one 10-row line
  int start;
  Input_ID input;
  bool repeat;
  bool wrap;
  int expected;
};

TEST_F(GridLayoutTest, CursorMovesSkipLabelsAndWrapOnlyOnPresses) {
  const std::vector<MoveCase> cases = {
      {"down skips a label", {0, 8}, 0, INPUT_DOWN, false, false, 2},
      {"up skips a label", {0, 8}, 2, INPUT_UP, false, false, 0},
      {"down at the end stays", {}, 9, INPUT_DOWN, false, false, 9},
      {"down at the end wraps", {}, 9, INPUT_DOWN, false, true, 0},
      {"a repeat never wraps", {}, 9, INPUT_DOWN, true, true, 9},
      {"up at the top wraps", {}, 0, INPUT_UP, false, true, 9},
      {"home to the first selectable", {8}, 5, INPUT_HOME, false, false, 1},
      {"end to the last selectable", {0, 0, 0, 0, 0, 0, 0, 0, 0, 8}, 2, INPUT_END, false, false, 8},
      {"one-line left pages up", {}, 7, INPUT_LEFT, false, false, 2},
      {"decide does not move", {}, 4, INPUT_DECIDE, false, false, 4},
  };
  for (const MoveCase& c : cases) {
    auto menu = Make(0, 0, 100, 120, 10, 1, c.flags);
    menu->SetWrap(false, c.wrap);
    menu->SetCursor(0, c.start, true);
    ASSERT_EQ(menu->GetCursor().index, c.start) << c.name;
    // A repeat is the same press with one more flag, so the two wrap cases at the end of the line
    // differ in nothing else.
    menu->Input(Event(c.input, EVENT_PRESS | (c.repeat ? EVENT_REPEAT : 0)), 0);
    EXPECT_EQ(menu->GetCursor().index, c.expected) << c.name;
    // Drops this case's menu before the next one is made.
    menus.clear();
  }
}

TEST_F(GridLayoutTest, WrapToTheTopScrollsToTheTop) {
  auto menu = Make(0, 0, 100, 120, 20);
  menu->SetWrap(false, true);
  menu->SetCursor(0, 19, true);
  // The last row is at the bottom of the view: 20 * 24 - 120 = 360.
  EXPECT_EQ(menu->GetScroll()[1], 360.0f);
  menu->ExecuteInput(INPUT_DOWN, false, true);
  EXPECT_EQ(menu->GetCursor().index, 0);
  EXPECT_EQ(menu->GetScroll()[1], 0.0f);
}

TEST_F(GridLayoutTest, PageDownKeepsTheCursorsScreenHeight) {
  auto menu = Make(0, 0, 100, 120, 20);
  menu->SetCursor(0, 2, true);
  menu->ExecuteInput(INPUT_PAGE_DOWN, false, true);
  EXPECT_EQ(menu->GetCursor().index, 7);
  // The cursor was 48 pixels below the top of the view. Row 7 starts at 168, and 168 - 120 keeps
  // it at 48.
  EXPECT_EQ(menu->GetScroll()[1], 120.0f);
}

TEST_F(GridLayoutTest, UpBelowLabelsScrollsThemIntoView) {
  auto menu = Make(0, 0, 100, 72, 10, 1, {8, 8});
  menu->SetCursor(0, 2, false);
  // Row 2 is now the top visible row, with the two labels hidden above it.
  menu->SetScroll(0, 48);
  // False means that the cursor did not move, yet the view did scroll. A caller cannot take the
  // result as a sign that nothing changed.
  EXPECT_FALSE(menu->ExecuteInput(INPUT_UP, false, true));
  EXPECT_EQ(menu->GetCursor().index, 2);
  EXPECT_EQ(menu->GetScroll()[1], 0.0f);
}

TEST_F(GridLayoutTest, ShorterLineLeavesAnEmptyCellToRestOn) {
  auto menu = Make(0, 0, 200, 200, 3, 2);
  menu->SetEditLine(0);
  menu->AddItem(CMenu2Item(0, "more", any::CAny()));
  menu->AddItem(CMenu2Item(0, "most", any::CAny()));
  menu->SetCursor(1, 2, false);
  menu->ExecuteInput(INPUT_DOWN, false, true);
  EXPECT_EQ(menu->GetCursor(), (Cell{1, 3}));
  // A valid cursor position can therefore have no item, and code that asks for the cursor's item
  // must expect null.
  EXPECT_EQ(menu->GetCursorItem(), nullptr);
}

TEST_F(GridLayoutTest, CursorRefusesALineOfLabels) {
  auto menu = Make(0, 0, 200, 200, 3, 2);
  // The iterators walk the line being edited, which Make leaves at 0.
  for (auto it = menu->LineBegin(); it != menu->LineEnd(); ++it) it->flags |= 8;  // line 0
  menu->SetCursor(1, 1, false);
  EXPECT_FALSE(menu->SetCursor(0, 1, false));
  EXPECT_EQ(menu->GetCursor(), (Cell{1, 1}));
}

TEST_F(GridLayoutTest, SnapMousePutsThePointerNearTheCellsLowerRight) {
  // Six pixels in from the right edge and three up from the bottom: 300 - 6 = 294 and 324 - 3 =
  // 321.
  EXPECT_EQ(CMenu2::SnapPoint({200, 300, 300, 324}).x, 294);
  EXPECT_EQ(CMenu2::SnapPoint({200, 300, 300, 324}).y, 321);
  EXPECT_EQ(CMenu2::SnapPoint({0, 0, 10, 4}).x, 5);  // small cells: the middle
  EXPECT_EQ(CMenu2::SnapPoint({0, 0, 10, 4}).y, 2);

  auto menu = Make(200, 300, 100, 24, 1);
  menu->side_width = 0;
  menu->header_height = 0;
  // The single 24-pixel row fills the menu, so its cell is the rectangle used above and the same
  // point is expected.
  menu->SnapMouse(true, true);
  EXPECT_EQ(g_warp.x, 294);
  EXPECT_EQ(g_warp.y, 321);
  EXPECT_EQ(g_glide_x, -1);
  EXPECT_EQ(menu->hover_request, 0);

  // Gliding: the target is set and the pointer stays.
  SMenuShellLinks links = MenuShellLinks();
  links.cursor_auto_move = [] { return 1; };
  SetMenuShellLinks(links);
  // Cleared so that the -1 checked below shows the pointer was not warped a second time.
  g_warp = {-1, -1};
  menu->SnapMouse(false, false);
  EXPECT_EQ(g_warp.x, -1);
  EXPECT_EQ(g_glide_x, 294);
  EXPECT_EQ(g_glide_y, 321);
}

TEST_F(GridLayoutTest, TabOnALoneMenuKeepsTheFocusAndSnapsThePointer) {
  auto menu = Make(10, 10, 100, 48, 2);
  menu->side_width = 0;
  menu->header_height = 0;
  Frame();
  EXPECT_TRUE(menu->ExecuteInput(INPUT_NEXT_MENU, false, false));
  EXPECT_EQ(Widgets().focused, menu.get());
  // The cursor's cell is row 0, spanning 10..110 by 10..34, so the point is 110 - 6 and 34 - 3.
  EXPECT_EQ(g_warp.x, 104);
  EXPECT_EQ(g_warp.y, 31);
}

}  // namespace
}  // namespace menu2_test
