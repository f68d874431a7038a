// Grid menu answers to pointer, wheel, key and pad events, directly and through the container.
#include <gtest/gtest.h>

#include "platform/win/display.h"
#include "tests/menu2/grid_menu_fixture.h"

namespace menu2_test {
namespace {

using namespace menu2;
using Cell = GridT<int, int>;

class GridInputTest : public GridMenuTest {
 protected:
  // A one-line menu of 20 rows at (10, 10), 100 x 120 (5 rows shown), drawn once.
  std::shared_ptr<CMenu2> Menu(std::vector<int> flags = {}) {
    auto menu = Make(10, 10, 100, 120, 20, 1, std::move(flags));
    // With no side column and no header, row 0 starts at the menu's own top edge, which RowY
    // relies on.
    menu->side_width = 0;
    menu->header_height = 0;
    menu->show_balloon = nullptr;
    Frame();
    return menu;
  }
  // Five pixels into the row: row 3 gives 10 + 72 + 5 = 87. It holds only while the menu is not
  // scrolled.
  static int RowY(int row) { return 10 + row * 24 + 5; }
  static float Centre(float a, float b) { return (a + b) / 2; }
};

TEST_F(GridInputTest, HoverSelectsSelectableCellsOnly) {
  auto menu = Menu({0, 0, 0, 8});
  SInputResult r = menu->Input(Event(INPUT_POINTER_MOVE, 0, 50, RowY(2)), 0);
  EXPECT_EQ(menu->GetCursor(), (Cell{0, 2}));
  EXPECT_TRUE(r & RESULT_POINTER_OVER);
  r = menu->Input(Event(INPUT_POINTER_MOVE, 0, 50, RowY(3)), 0);
  // Row 3 has flag 8, a label: the cursor stays on row 2 and the pointer does not count as over a
  // cell.
  EXPECT_EQ(menu->GetCursor(), (Cell{0, 2}));
  EXPECT_FALSE(r & RESULT_POINTER_OVER);
  r = menu->Input(Event(INPUT_POINTER_MOVE, 0, 300, 150), 0);
  EXPECT_EQ(r, 0u);  // outside: passed on
}

TEST_F(GridInputTest, ClickOnTheCursorCellDecidesWithIt) {
  auto menu = Menu();
  // The move puts the cursor on row 1 first; the press then only captures the pointer, and the
  // decision comes with the release.
  menu->Input(Event(INPUT_POINTER_MOVE, 0, 50, RowY(1)), 0);
  EXPECT_EQ(menu->Input(Event(INPUT_CLICK, P, 50, RowY(1)), 0), RESULT_CONSUMED | RESULT_CAPTURED);
  EXPECT_TRUE(decisions.empty());
  menu->Input(Event(INPUT_CLICK, 0, 50, RowY(1)), 0);
  EXPECT_EQ(decisions, (std::vector<DecideCall>{{true, true, {0, 1}, true}}));
}

TEST_F(GridInputTest, PressHereReleaseThereRestoresCursorAndScroll) {
  auto menu = Menu();
  menu->Input(Event(INPUT_POINTER_MOVE, 0, 50, RowY(1)), 0);
  menu->Input(Event(INPUT_CLICK, P, 50, RowY(1)), 0);
  menu->Input(Event(INPUT_POINTER_MOVE, 0, 50, RowY(3)), 0);
  // While the button is held, moving onto row 3 does not take the cursor along.
  EXPECT_EQ(menu->GetCursor(), (Cell{0, 1}));
  menu->Input(Event(INPUT_CLICK, 0, 50, RowY(3)), 0);
  EXPECT_TRUE(decisions.empty());
  EXPECT_EQ(menu->GetCursor(), (Cell{0, 1}));
  EXPECT_EQ(menu->GetScroll()[1], 0.0f);
}

TEST_F(GridInputTest, SecondaryClickCancelsWithoutACell) {
  auto menu = Menu();
  // Two pixels of travel still make a click, so this pair yields the single cancel expected at the
  // end.
  menu->Input(Event(INPUT_RIGHT_CLICK, P, 50, RowY(2)), 0);
  menu->Input(Event(INPUT_RIGHT_CLICK, 0, 52, RowY(2)), 0);
  // Dragged further than the system distance: no cancel.
  menu->Input(Event(INPUT_RIGHT_CLICK, P, 50, RowY(2)), 0);
  menu->Input(Event(INPUT_RIGHT_CLICK, 0, 60, RowY(2)), 0);
  EXPECT_EQ(decisions, (std::vector<DecideCall>{{false, false, {}, true}}));
}

TEST_F(GridInputTest, TheSystemDragDistanceSeparatesAClickFromADrag) {
  // The cases below are built around a limit of 4, so a different system value should fail here
  // and not as a puzzling row of the table.
  ASSERT_EQ(platform::win::GetSystemMetrics(platform::win::SM_CXDRAG), 4);
  ASSERT_EQ(platform::win::GetSystemMetrics(platform::win::SM_CYDRAG), 4);
  // Each axis is held against its own limit, and the limit itself still counts as a click: (-4, 4)
  // cancels although the straight distance is over 5, while (-5, 1) does not.
  const struct {
    int dx, dy;
    bool cancels;
  } cases[] = {{4, 0, true}, {5, 0, false}, {0, -4, true}, {0, -5, false}, {-4, 4, true}, {-5, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    auto menu = Menu();
    // The list is shared by all menus of the fixture, so it must start empty for each case.
    decisions.clear();
    menu->Input(Event(INPUT_RIGHT_CLICK, P, 50, RowY(2)), 0);
    menu->Input(Event(INPUT_RIGHT_CLICK, 0, 50 + c.dx, RowY(2) + c.dy), 0);
    EXPECT_EQ(decisions.size(), c.cancels ? 1u : 0u);
  }
}

TEST_F(GridInputTest, RepeatFilterAndDecideKeys) {
  auto menu = Menu({0, 0x200});
  menu->Input(Event(INPUT_DECIDE, R), 0);
  EXPECT_TRUE(decisions.empty());  // 19 is above max_repeat_input
  // The limit is inclusive: at 19 the same event that was just dropped gets through.
  menu->max_repeat_input = 19;
  menu->Input(Event(INPUT_DECIDE, R), 0);
  EXPECT_EQ(decisions.size(), 1u);
  menu->SetCursor(0, 1, false);
  // Row 1 carries flag 0x200, which blocks the repeat even though the menu's limit now allows it.
  // The fresh press below is accepted.
  menu->Input(Event(INPUT_DECIDE, R), 0);
  EXPECT_EQ(decisions.size(), 1u);  // the item refuses repeated decides
  menu->Input(Event(INPUT_DECIDE, P), 0);
  menu->Input(Event(INPUT_CANCEL, P), 0);
  EXPECT_EQ(decisions, (std::vector<DecideCall>{{true, true, {0, 0}, false},
                                                {true, true, {0, 1}, false},
                                                {false, false, {}, false}}));
  // A release from the keyboard is taken without effect.
  EXPECT_EQ(menu->Input(Event(INPUT_DOWN, 0), 0), RESULT_CONSUMED | RESULT_CAPTURED);
  EXPECT_EQ(menu->GetCursor(), (Cell{0, 1}));
}

TEST_F(GridInputTest, KeysAndPointerDecideThroughOnePathThatDropsTheCellOfAnItemWithoutOne) {
  // Rows: 0 plain, 1 decides without a cell, 2 cancels without a cell.
  const struct {
    int row;
    Input_ID input;
    bool by_key;
    bool has_cell;
  } cases[] = {
      {0, INPUT_DECIDE, true, true},   {0, INPUT_DECIDE, false, true},  {1, INPUT_DECIDE, true, false},
      {1, INPUT_DECIDE, false, false}, {1, INPUT_CANCEL, true, true},   {2, INPUT_CANCEL, true, false},
      {2, INPUT_CANCEL, false, false}, {2, INPUT_DECIDE, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << (c.input == INPUT_DECIDE ? " decide" : " cancel")
                                    << (c.by_key ? " by key" : " by pointer"));
    auto menu = Menu({0, 0x10, 0x20});
    // With the menu-wide setting off, only the item flags can remove the cell from a cancel.
    menu->cancel_without_cell = 0;
    // A key acts on the cursor's cell, so the cursor has to be on the row under test; the pointer
    // cases aim at the same row by position.
    menu->SetCursor(0, c.row, false);
    decisions.clear();
    if (c.by_key) {
      menu->Input(Event(c.input, P), 0);
    } else {
      const Input_ID button = c.input == INPUT_DECIDE ? INPUT_CLICK : INPUT_RIGHT_CLICK;
      menu->Input(Event(button, P, 50, RowY(c.row)), 0);
      menu->Input(Event(button, 0, 50, RowY(c.row)), 0);
    }
    const bool decided = c.input == INPUT_DECIDE;
    // Key and pointer must give the same record apart from the last field.
    EXPECT_EQ(decisions, (std::vector<DecideCall>{{decided, c.has_cell, c.has_cell ? Cell{0, c.row} : Cell{}, !c.by_key}}));
  }
}

TEST_F(GridInputTest, TranslationHookOverridesTheOneLineMapping) {
  auto menu = Menu();
  menu->SetCursor(0, 7, false);
  menu->translate_input = [](CMenu2&, Input_ID id, bool, bool, bool&) {
    // INPUT_NONE hands the input back to the menu's own mapping, in which right pages down in a
    // one-line menu: from row 8 by the 5 visible rows to 13.
    return id == INPUT_LEFT ? INPUT_DOWN : INPUT_NONE;
  };
  menu->Input(Event(INPUT_LEFT, P), 0);
  EXPECT_EQ(menu->GetCursor().index, 8);
  menu->Input(Event(INPUT_RIGHT, P), 0);  // untranslated: page down
  EXPECT_EQ(menu->GetCursor().index, 13);
}

TEST_F(GridInputTest, WheelStopsAtTheTopUntilAPause) {
  auto menu = Menu();
  menu->SetWrap(false, true);
  menu->SetCursor(0, 2, true);
  std::vector<int> rows;
  // From row 2 two notches reach row 0. The next two, each 0.1 after the one before, are held
  // there although wrapping is on; after a wait of 0.5 the wheel wraps to row 19.
  for (double wait : {0.1, 0.1, 0.1, 0.1, 0.5}) {
    source.advance(wait);
    menu->Input(Event(INPUT_WHEEL_UP, P), 0);
    rows.push_back(menu->GetCursor().index);
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 0, 0, 0, 19}));
}

TEST_F(GridInputTest, HeldScrollButtonRepeatsItsInput) {
  auto menu = Menu();
  // The buttons must be laid out before their visibility and rectangles can be read.
  menu->LayoutControls();
  ASSERT_TRUE(menu->IsActive());
  ASSERT_TRUE(menu->button_shown[2]);
  EXPECT_FALSE(menu->button_shown[0]);  // nothing above
  auto* down = dynamic_cast<CButtonAppearance*>(menu->buttons[2].appearance.get());
  const SRectF b = down->GetRect(menu->buttons[2].param);
  const int x = static_cast<int>(Centre(b.left, b.right)), y = static_cast<int>(Centre(b.top, b.bottom));
  // Line -5 stands for the scroll buttons and the index is the button number. The check makes sure
  // that the events below really land on the button.
  ASSERT_EQ(menu->HitTest(std::array<float, 2>{float(x), float(y)}.data(), false), (Cell{-5, 2}));
  menu->Input(Event(INPUT_CLICK, P, x, y), 0);
  menu->Input(Event(INPUT_CLICK, R, x, y), 0);
  menu->Input(Event(INPUT_CLICK, R, x, y), 0);
  // The press and the two repeats each move the cursor down by one, from 0 to 3.
  EXPECT_EQ(menu->GetCursor().index, 3);
  menu->Input(Event(INPUT_CLICK, 0, x, y), 0);
  EXPECT_TRUE(decisions.empty());
}

TEST_F(GridInputTest, ThumbDragScrollsAndSnapsBackOutsideTheCorridor) {
  auto menu = Menu();
  // Row snapping is off so that the scroll can follow the thumb between rows.
  menu->snap_scroll_y = 0;
  menu->LayoutControls();
  ASSERT_TRUE(menu->v_bar_shown);
  auto* bar = dynamic_cast<CScrollBarAppearance*>(menu->bars[0].appearance.get());
  const SRectF t = bar->GetThumbRect(menu->bars[0].param);
  const int x = static_cast<int>(Centre(t.left, t.right)), y = static_cast<int>(Centre(t.top, t.bottom));
  ASSERT_EQ(menu->HitTest(std::array<float, 2>{float(x), float(y)}.data(), false), (Cell{-2, 0}));
  // The distance the thumb can travel: the scaled bar length less the share, page, that the thumb
  // itself covers.
  const float L = bar->GetScale() * MenuDisplayScale() * bar->length * (1 - bar->page);
  ASSERT_GT(L, 0.0f);
  menu->Input(Event(INPUT_CLICK, P, x, y), 0);
  const int dy = static_cast<int>(L / 3);
  const SInputResult r = menu->Input(Event(INPUT_POINTER_MOVE, 0, x, y + dy), 0);
  EXPECT_EQ(r, 0x0Bu);
  // The full travel stands for the largest scroll, 480 - 120 = 360, so a third of it scrolls about
  // 120 pixels.
  const float expected = dy * 360.0f / L;  // content 480, view 120
  EXPECT_NEAR(menu->GetScroll()[1], expected, 0.01);
  // The cursor goes along with the view. It began on the top row, so it ends on the row nearest
  // the new top, about 120 / 24 = 5.
  EXPECT_EQ(menu->GetCursor().index, static_cast<int>(std::round(expected / 24)));
  // Straying 97 pixels sideways with the button still down returns view and cursor to where they
  // were at the press.
  menu->Input(Event(INPUT_POINTER_MOVE, 0, x + 97, y + dy), 0);
  EXPECT_EQ(menu->GetScroll()[1], 0.0f);
  EXPECT_EQ(menu->GetCursor().index, 0);
}

TEST_F(GridInputTest, KeyReachesTheFrontMenuThroughTheContainer) {
  auto back = Menu();
  auto front = Menu();
  // Both menus cover the same place; the new group puts this one in front, and only it may receive
  // the key.
  Widgets().NewGroup(front.get());
  Frame();
  PushKey(SDL_SCANCODE_DOWN, true);
  // Input is handled in the container's frame, so press and release each get a frame of their own.
  // The release must not move the cursor a second time.
  Frame();
  PushKey(SDL_SCANCODE_DOWN, false);
  Frame();
  EXPECT_EQ(front->GetCursor().index, 1);
  EXPECT_EQ(back->GetCursor().index, 0);
  EXPECT_TRUE(front->IsActive());
  EXPECT_FALSE(back->IsActive());
}

}  // namespace
}  // namespace menu2_test
