// Keyboard and pad play of the title: the neighbour tables, the keys that become clicks, the
// stick's repeat and the fast clock.
#include "script/title/title_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "script/title/title_items.h"

namespace {

namespace win = platform::win;

// Takes a size and stores edges, so Box(100, 0, 80, 40) runs from left 100 to right 180. The gaps
// and overlaps in the tests follow from these edges.
win::RECT Box(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}

// Gathers the neighbour lists so that one comparison covers the whole table. The lists hold what
// LinkNeighbours wrote, so call that first.
std::vector<std::vector<int32_t>> Neighbours(const CCursor& cursor) {
  std::vector<std::vector<int32_t>> all;
  for (const CursorCell& cell : cursor.cells) all.push_back(cell.neighbours);
  return all;
}

// Drains the queue: PM_REMOVE takes each message out, and the null window with a 0 to 0 range
// filters nothing. A second call therefore returns only what was posted since the first, which
// lets a test check one key at a time.
std::vector<std::pair<uint32_t, uintptr_t>> TakePosted() {
  std::vector<std::pair<uint32_t, uintptr_t>> posted;
  win::MSG message{};
  while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) posted.emplace_back(message.message, message.wParam);
  return posted;
}

// The cells are 80 wide at a spacing of 100 and share one row. Where a direction holds no other
// cell, the entry is the cell's own index: cell 0 has 0 on its left, cell 2 has 2 on its right,
// and up and down lead back to the same cell.
TEST(TitleCursor, ThreeInARowStayAtTheEndsAndWrapNowhere) {
  CCursor cursor;
  for (int i = 0; i < 3; ++i) cursor.AddCell(Box(100 * i, 0, 80, 40), 0);
  cursor.LinkNeighbours();
  // left, up, right, down
  EXPECT_EQ(Neighbours(cursor), (std::vector<std::vector<int32_t>>{{0, 0, 1, 0}, {0, 1, 2, 1}, {1, 2, 2, 2}}));
}

// Cells that overlap on the other axis come first, and distance between centres among all cells in
// that direction is the fallback. Down from cell 1 (x 120 to 220) meets neither cell 2 (300 to
// 400) nor cell 3 (0 to 100). Its centre is (170, 20), so cell 3 at (50, 120) is about 156 away
// and cell 2 at (350, 120) about 206, and cell 3 wins.
TEST(TitleCursor, WithoutAnOverlappingCellTheNearestInTheDirectionAnywhereIsTaken) {
  CCursor cursor;
  cursor.AddCell(Box(0, 0, 100, 40), 0);     // 0: first row
  cursor.AddCell(Box(120, 0, 100, 40), 0);   // 1: first row, its end
  cursor.AddCell(Box(300, 100, 100, 40), 0); // 2: second row, below and right
  cursor.AddCell(Box(0, 100, 100, 40), 0);   // 3: second row, left
  cursor.LinkNeighbours();
  EXPECT_EQ(cursor.cells[1].neighbours[2], 2) << "right from the end of the first row";
  EXPECT_EQ(cursor.cells[0].neighbours[3], 3) << "down overlaps horizontally";
  EXPECT_EQ(cursor.cells[1].neighbours[3], 3) << "nothing below overlaps: the nearest below anywhere";
}

// FindNeighbour works straight from the rectangles, so no linking is needed here. Right of cell 0,
// both candidates lie 10 across and 10 up or down, a true tie. Up from cell 1, cell 0 is about 14
// away and cell 2 is 20 away. If touching edges did not count, only cell 2 would overlap and it
// would win instead.
TEST(TitleCursor, TouchingRectanglesCountAsOverlappingAndTiesGoToTheLowerIndex) {
  CCursor cursor;
  cursor.AddCell(Box(0, 0, 10, 10), 0);    // centre (5, 5)
  cursor.AddCell(Box(10, 10, 10, 10), 0);  // touches at a corner; centre (15, 15)
  cursor.AddCell(Box(10, -10, 10, 10), 0); // centre (15, -5)
  EXPECT_EQ(cursor.FindNeighbour(0, 2), 1) << "both at the same distance: the lower index";
  EXPECT_EQ(cursor.FindNeighbour(1, 1), 0) << "touching x ranges meet; 0 is nearer than 2";
}

TEST(TitleCursor, OwnKeysEnterAndEscapeBecomeClicks) {
  win::ResetMessageQueue();
  CCursor cursor;
  cursor.AddCell(Box(0, 0, 10, 10), 0);
  cursor.AddCell(Box(100, 0, 10, 10), 33);
  cursor.LinkNeighbours();
  // Key 33 belongs to the second cell while the pointer is outside both, so a move has to come
  // before the press and release or the click would land at (500, 500).
  EXPECT_TRUE(cursor.OnKey(nullptr, {500, 500}, 33));
  auto posted = TakePosted();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].first, win::WM_MOUSEMOVE);
  EXPECT_EQ(posted[1].first, win::WM_LBUTTONDOWN);
  EXPECT_EQ(posted[2].first, win::WM_LBUTTONUP);

  // Enter clicks where the pointer already is, so there is no move message, just the button pair.
  // Escape below does the same with the right button.
  EXPECT_TRUE(cursor.OnKey(nullptr, {5, 5}, 13));
  posted = TakePosted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].first, win::WM_LBUTTONDOWN);
  EXPECT_TRUE(cursor.OnKey(nullptr, {5, 5}, 27));
  posted = TakePosted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].first, win::WM_RBUTTONDOWN);
  EXPECT_EQ(posted[1].first, win::WM_RBUTTONUP);

  // A key that no cell owns and that has no fixed meaning is reported as unhandled and posts
  // nothing; the count of one after the arrow key would otherwise be off.
  EXPECT_FALSE(cursor.OnKey(nullptr, {5, 5}, 'A'));
  EXPECT_TRUE(cursor.OnKey(nullptr, {5, 5}, 39)) << "right: a move to the neighbour";
  EXPECT_EQ(TakePosted().size(), 1u);
  // With no cells even Enter is refused, so the caller can tell that the key was not used.
  CCursor empty;
  EXPECT_FALSE(empty.OnKey(nullptr, {5, 5}, 13));
}

// Result -1 makes an item unclickable and gives it no cell, so cell numbers drift from item
// numbers: cell 1 is item 2. Results 1001 and 1002 receive keys 33 and 34, and another result such
// as 4 gets 0, meaning no key of its own.
TEST(TitleCursor, BuildCellsTakesClickableItemsWithTheirPageKeys) {
  TitleItemsState = std::make_unique<CTitleItems>();
  for (int32_t result : {1001, -1, 1002, 4}) {
    auto item = std::make_unique<CTitleItem>();
    item->left_result = result;
    // The size is read before the push, so the items start at 0, 20, 40 and 60. The left edge of
    // 40 checked below proves that the -1 item at 20 was left out.
    item->rect = Box(static_cast<int32_t>(TitleItemsState->items.size()) * 20, 0, 10, 10);
    TitleItemsState->items.push_back(std::move(item));
  }
  EXPECT_TRUE(BuildCursorCells());
  const auto& cells = TitleItemsState->cursor.cells;
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].own_key, 33);
  EXPECT_EQ(cells[1].own_key, 34);
  EXPECT_EQ(cells[2].own_key, 0);
  EXPECT_EQ(cells[1].rect.left, 40);
  // An empty item list yields no cells, which BuildCursorCells reports as false.
  TitleItemsState->items.clear();
  EXPECT_FALSE(BuildCursorCells());
  TitleItemsState.reset();
}

// With axis_max at 1000 the step threshold of nine tenths is 900. The delay of 0.5 s and the
// interval of 0.1 s are the numbers behind the frame counts below.
TitleInputState Stick(int32_t x, int32_t y) {
  TitleInputState in;
  in.pad_connected = true;
  in.axis_max = 1000;
  in.stick_x = x;
  in.stick_y = y;
  in.repeat_delay = 0.5;
  in.repeat_interval = 0.1;
  return in;
}

TEST(TitleStick, HeldRightStepsAtOnceThenAfterTheDelayThenEveryInterval) {
  // The repeat state is global and survives between calls, so a test has to reset it or inherit a
  // running delay.
  TitleStickRepeat = StickRepeatState{};
  std::vector<int> steps;
  for (int frame = 0; frame < 10; ++frame) {
    int x = 0, y = 0;
    // The frame time of 0.125 is exact in binary, so four frames add up to exactly 0.5 and the
    // step on frame 4 does not hang on rounding.
    ReadStickRepeat(Stick(950, 0), 0.125, &x, &y);
    steps.push_back(x);
  }
  // Frame 0 steps; the 0.5 s delay runs out after four frames, then every 0.1 s (one frame).
  EXPECT_EQ(steps, (std::vector<int>{1, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
  // One centred reading is enough to rearm the axis.
  int x = 0, y = 0;
  ReadStickRepeat(Stick(0, 0), 0.125, &x, &y);
  EXPECT_TRUE(TitleStickRepeat.first_x) << "a released stick waits the delay again";
}

TEST(TitleStick, ThresholdDiagonalsAndTheWheel) {
  struct Row {
    TitleInputState in;
    int x, y;
  } rows[] = {
      {Stick(899, 0), 0, 0},      // below 9/10 of the axis
      {Stick(900, 0), 1, 0},
      {Stick(-950, -990), 0, -1},  // the dominant axis only
      {Stick(-990, 950), -1, 0},
  };
  for (Row& row : rows) {
    // A fresh state for each row means that a zero can come only from the threshold or the axis
    // choice, not from a delay still running from the row before.
    TitleStickRepeat = StickRepeatState{};
    int x = 0, y = 0;
    ReadStickRepeat(row.in, 0.01, &x, &y);
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(y, row.y);
  }
  TitleStickRepeat = StickRepeatState{};
  TitleInputState wheel = Stick(0, 0);
  wheel.wheel_enabled = true;
  wheel.wheel_notch = 120;
  // One notch towards the user is negative but steps y by +1, that is -(-120) / 120. Frames of
  // 0.01 s are far shorter than the interval of 0.1 s, so three steps in three calls show that the
  // wheel skips the repeat timing.
  wheel.wheel = -120;
  for (int i = 0; i < 3; ++i) {
    int x = 0, y = 0;
    ReadStickRepeat(wheel, 0.01, &x, &y);
    EXPECT_EQ(y, 1) << "every wheel turn steps at once";
  }
}

// The reader below returns a copy of this variable, so a test sets up the next frame by assigning
// to it.
TitleInputState fakeInput;
TitleInputState FakeInput() { return fakeInput; }

// TitlePadInput compares the current and previous states, posts messages for the changes and
// returns the frame time to use. The whole sequence is compared because order matters: mouse
// first, then the pad buttons as key presses.
TEST(TitlePad, ButtonsBecomeMessagesInOrderAndCtrlSpeedsTheClock) {
  win::ResetMessageQueue();
  TitleStickRepeat = StickRepeatState{};
  SetTitleInputReader(FakeInput);
  fakeInput = TitleInputState{};
  fakeInput.mouse[0] = 0x80;          // left newly pressed
  // Down in the previous state and up in the current one counts as a release, which needs no entry
  // in the current mouse array.
  fakeInput.previous_mouse[1] = 0x80; // right released
  fakeInput.pad[0] = 0x80;            // A: choose
  fakeInput.pad[1] = 0x80;            // B: cancel
  fakeInput.pad[5] = 0x80;            // page down
  EXPECT_EQ(TitlePadInput(0.5), 0.5);
  const auto posted = TakePosted();
  const std::vector<std::pair<uint32_t, uintptr_t>> expected = {
      {win::WM_LBUTTONDOWN, 0}, {win::WM_RBUTTONUP, kTitleBridgeButton}, {win::WM_KEYDOWN, 13}, {win::WM_KEYDOWN, 27}, {win::WM_KEYDOWN, 34}};
  EXPECT_EQ(posted, expected);

  // Assigning a blank state first drops the buttons of the last frame, leaving Ctrl as the only
  // cause of the tenfold time, 0.5 to 5.0.
  fakeInput = TitleInputState{};
  fakeInput.ctrl_held = true;
  EXPECT_EQ(TitlePadInput(0.5), 5.0);
  fakeInput = TitleInputState{};
  // The fast key is an index into the key array, so the same speed-up follows from whichever key
  // is configured.
  fakeInput.fast_key = 'F';
  fakeInput.keys['F'] = 0x80;
  EXPECT_EQ(TitlePadInput(0.5), 5.0);

  // The input lock holds while a button is down and clears the title's latches.
  TitleItemsState = std::make_unique<CTitleItems>();
  TitleItemsState->left_latch = 1;
  TitleInputLock = 1;
  fakeInput = TitleInputState{};
  // Set in both arrays, the key is held rather than newly pressed. Holding is enough to keep the
  // lock at 1, and it falls to 0 on the first frame with nothing down.
  fakeInput.keys[0x20] = 0x80;
  fakeInput.previous_keys[0x20] = 0x80;
  TitlePadInput(0.1);
  EXPECT_EQ(TitleInputLock, 1);
  EXPECT_EQ(TitleItemsState->left_latch, 0);
  fakeInput = TitleInputState{};
  TitlePadInput(0.1);
  EXPECT_EQ(TitleInputLock, 0);
  // The items, the reader and the queue are global, so they are put back for the tests that
  // follow.
  TitleItemsState.reset();
  SetTitleInputReader(nullptr);
  win::ResetMessageQueue();
}

}  // namespace
