// Keys, the mouse, the wheel and pads driving the current callback menu, through real SDL events
// and the input singleton's poll.
#include <gtest/gtest.h>

#include "platform/win/messages.h"
#include "tests/menu2/callback_menu_fixture.h"
#include "tests/support/sdl_events.h"

namespace menu2_test {
using test_support::OpenController;
namespace {

// Pushes SDL events or moves the fake mouse, runs `Step`, and checks cursor, scroll and logged
// codes. Code 10 reports a move down, 1 a decision, 2 a cancel and 13 a wheel step. Most tests
// start from `OpenCurrent`, which leaves one active menu with its open latch lifted and an empty
// log. A pushed event has no effect until the next `Step`, and a key must be released for a frame
// before a new press counts as fresh. Hover tests call `HoverMenus` or the window hook directly.
class CallbackMenuInputTest : public CallbackMenuTest {
 protected:
  CMenu* OpenCurrent(CallbackLog& log, int count, int flags = 0) {
    CMenu* menu = OpenMenu(log, count, flags);
    CMenu::Activate(menu);
    Step();  // a frame without navigation input lifts the open latch
    log.events.clear();
    return menu;
  }
};

TEST_F(CallbackMenuInputTest, HeldDownMovesAtOnceThenAfterTheDelayThenEveryInterval) {
  CallbackLog log;
  CMenu* menu = OpenCurrent(log, 40);
  PushKey(SDL_SCANCODE_DOWN, true);
  std::vector<int> fired;
  for (int frame = 0; frame < 44; ++frame) {
    // An index is kept instead of an iterator, because the log may reallocate while it grows
    // during the step.
    const size_t before = log.events.size();
    Step(1.0 / 64);
    for (size_t i = before; i < log.events.size(); ++i) {
      if (log.events[i].first == 10) fired.push_back(frame);
    }
  }
  // Delay 0.5 s (32 frames of 1/64 s), then every 0.04 s.
  ASSERT_GE(fired.size(), 4u);
  EXPECT_EQ(fired[0], 0);
  // Steps of 1/64 s add up exactly in binary, so 0.5 s is reached at frame 32.
  EXPECT_EQ(fired[1], 32);
  // 0.04 s is 2.56 frames, so the gaps are 2 or 3 frames.
  EXPECT_LE(fired[2] - fired[1], 3);
  EXPECT_GE(fired[2] - fired[1], 2);
  EXPECT_EQ(menu->cursor, static_cast<int>(fired.size()));
}

TEST_F(CallbackMenuInputTest, HeldReturnDecidesOnceAndKeypadEnterDecidesToo) {
  CallbackLog log;
  CMenu* menu = OpenCurrent(log, 3);
  MoveCursor(menu, 1);
  PushKey(SDL_SCANCODE_RETURN, true);
  // 60 frames are about 0.94 s, well past the 0.5 s repeat delay, and still there is one decision.
  for (int frame = 0; frame < 60; ++frame) Step(1.0 / 64);
  EXPECT_EQ(log.Count(1, 1), 1);
  PushKey(SDL_SCANCODE_RETURN, false);
  // The release needs its own frame before another decision key is pressed.
  Step();
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  Step();
  EXPECT_EQ(log.Count(1, 1), 2);
  PushKey(SDL_SCANCODE_KP_ENTER, false);
  PushKey(SDL_SCANCODE_ESCAPE, true);
  Step();
  EXPECT_EQ(log.Count(2, 1), 1);
}

TEST_F(CallbackMenuInputTest, KeyHeldWhileAMenuOpensWaitsForAFrameWithoutInput) {
  PushKey(SDL_SCANCODE_DOWN, true);
  // The key is already down in the input state before the menu exists.
  Step();
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 5);
  CMenu::Activate(menu);
  // 50 frames are about 0.78 s, longer than the repeat delay, so this also shows that the latch
  // holds back repeats.
  for (int frame = 0; frame < 50; ++frame) Step(1.0 / 64);
  EXPECT_EQ(menu->cursor, 0);
  EXPECT_EQ(log.Count(10, 0), 0);
  PushKey(SDL_SCANCODE_DOWN, false);
  Step();
  PushKey(SDL_SCANCODE_DOWN, true);
  Step();
  EXPECT_EQ(menu->cursor, 1);
}

TEST_F(CallbackMenuInputTest, CallbackDeletingTheMenuOnDownOrDecideEndsTheFrameSafely) {
  for (SDL_Scancode key : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}) {
    CallbackLog log;
    // Both codes share the action, so each key in the loop deletes its menu from inside the update
    // that reported it.
    log.on[10] = log.on[1] = [](CMenu* menu, intptr_t) {
      delete menu;
      return 1;
    };
    OpenCurrent(log, 3);
    PushKey(key, true);
    Step();
    // The release keeps the key from still being held when the next pass opens its menu.
    PushKey(key, false);
    Step();
    EXPECT_TRUE(CMenu::List().empty());
    EXPECT_EQ(CMenu::Current(), nullptr);
  }
}

TEST_F(CallbackMenuInputTest, ClickOnTheCurrentRowDecidesAndRightButtonCancels) {
  CallbackLog log;
  CMenu* menu = OpenCurrent(log, 3);
  MoveCursor(menu, 2);
  platform::win::RECT row{};
  // Index -1 stands for the cursor's row, here row 2, as the argument of the decision below
  // confirms.
  ASSERT_TRUE(GetItemRect(menu, &row, -1));
  g_mouse = {row.left + 3, row.top + 3};
  Step();
  EXPECT_EQ(g_cursor_type, 2) << "over the current row";
  PushButton(SDL_BUTTON_LEFT, true);
  Step();
  EXPECT_EQ(log.Count(1, 2), 1);
  PushButton(SDL_BUTTON_LEFT, false);
  PushButton(SDL_BUTTON_RIGHT, true);
  Step();
  EXPECT_EQ(log.Count(2, 2), 1);
}

TEST_F(CallbackMenuInputTest, ClickOutsideTheItemsOfAModalMenuSendsDecideMinusOne) {
  CallbackLog log;
  OpenCurrent(log, 3, CMenu::kModal);
  g_mouse = {1, 1};
  PushButton(SDL_BUTTON_LEFT, true);
  Step();
  // -1 cannot be confused with an item's index, so the callback can tell a click outside from a
  // choice.
  EXPECT_EQ(log.Count(1, -1), 1);
}

TEST_F(CallbackMenuInputTest, WheelStepScrollsMovesTheCursorAndLeavesTheRebound) {
  CallbackLog log;
  CMenu* menu = OpenCurrent(log, 10);
  // Three rows of 30 are visible out of ten, which leaves room to scroll.
  menu->view_height = 90;
  menu->Layout();
  const int rebound = DIApplication::Instance()->snapshot().half_wheel_delta_less_one;
  ASSERT_GT(rebound, 0);
  // The accumulator already holds the rebound before any wheel event.
  EXPECT_EQ(menu->wheel_accumulator, rebound);
  PushWheel(-1.0f);
  Step();
  EXPECT_EQ(log.Count(13, 1), 1);
  // One wheel step down scrolls by one row and takes the cursor along.
  EXPECT_EQ(menu->scroll, 30);
  EXPECT_EQ(menu->cursor, 1);
  EXPECT_EQ(menu->wheel_accumulator, rebound);
  PushWheel(1.0f);
  Step();
  EXPECT_EQ(log.Count(13, -1), 1);
  EXPECT_EQ(menu->scroll, 0);
  EXPECT_EQ(menu->cursor, 0);
  // The remainder changes sign with the direction of the step.
  EXPECT_EQ(menu->wheel_accumulator, -rebound);
}

TEST_F(CallbackMenuInputTest, DraggingTheThumbScrollsByWholeRowsAndBringsTheCursor) {
  CallbackLog log;
  CMenu* menu = OpenCurrent(log, 10);
  menu->view_height = 90;
  menu->Layout();
  // The thumb's rectangle is filled in by drawing, so a frame has to come before the mouse is
  // placed on it.
  Frame([] { DrawAllMenus(); });
  ASSERT_GT(menu->thumb_rect.bottom, menu->thumb_rect.top);
  const int Y = menu->inner_rect.top;
  g_mouse = {menu->thumb_rect.left + 2, Y + 8};
  PushButton(SDL_BUTTON_LEFT, true);
  Step();
  // Control 3 is the thumb; it stays set for as long as the drag lasts.
  EXPECT_EQ(CallbackMenuState().pressed_control, 3);
  // The thumb follows the mouse from frame to frame; the drag holds while the mouse stays on it.
  for (int y = Y + 12; y <= Y + 45; y += 3) {
    g_mouse.y = y;
    Step();
    Frame([] { DrawAllMenus(); });
  }
  EXPECT_EQ(CallbackMenuState().pressed_control, 3);
  // 120 is four whole rows of 30, so row 4 is the first visible one and the cursor has moved
  // there.
  EXPECT_EQ(menu->scroll, 120);
  EXPECT_EQ(menu->cursor, 4);
  PushButton(SDL_BUTTON_LEFT, false);
  Step();
  EXPECT_EQ(CallbackMenuState().pressed_control, 0);
}

TEST_F(CallbackMenuInputTest, HoverMovesTheCursorAndActivatesTheMenuUnderTheMouse) {
  CallbackLog a_log, b_log;
  CMenu* a = OpenMenu(a_log, 3);
  CMenu* b = OpenMenu(b_log, 3);
  // Both menus open centred on top of each other, so they are moved apart; `Layout` has to follow
  // for `inner_rect` to change.
  a->x = 20;
  a->y = 20;
  a->Layout();
  b->x = 200;
  b->y = 20;
  b->Layout();
  CMenu::Activate(b);
  a_log.events.clear();
  b_log.events.clear();
  // 31 pixels down is inside row 1, which covers 30 to 59.
  g_mouse = {a->inner_rect.left + 2, a->inner_rect.top + 31};
  MenuWindowHook(platform::win::WM_MOUSEMOVE);
  EXPECT_EQ(CMenu::Current(), a);
  EXPECT_EQ(a->cursor, 1);
  // The old menu loses its row first and is then told by code 21 which menu takes over.
  EXPECT_EQ(b_log.events.front(), std::make_pair(14, intptr_t{-1}));
  EXPECT_EQ(b_log.Count(21, reinterpret_cast<intptr_t>(a)), 1);
  EXPECT_GE(a_log.Count(14, 1), 1);
  // Code 3 comes before any cursor or activation event of the menu under the mouse.
  EXPECT_EQ(a_log.events.front().first, 3);

  // Within the current menu, only the row changes.
  g_mouse.y = a->inner_rect.top + 65;
  HoverMenus();
  EXPECT_EQ(a->cursor, 2);
  // A modal current menu keeps the mouse from other menus.
  a->flags |= CMenu::kModal;
  g_mouse = {b->inner_rect.left + 2, b->inner_rect.top + 2};
  HoverMenus();
  EXPECT_EQ(CMenu::Current(), a);
}

TEST_F(CallbackMenuInputTest, HoverCallbackDeletingTheMenuIsSafe) {
  CallbackLog log;
  // Code 3 is the first event of a hover, so the menu is gone before the cursor would be moved.
  log.on[3] = [](CMenu* menu, intptr_t) {
    delete menu;
    return 0;
  };
  CMenu* menu = OpenCurrent(log, 3);
  g_mouse = {menu->inner_rect.left + 2, menu->inner_rect.top + 2};
  HoverMenus();
  EXPECT_TRUE(CMenu::List().empty());
}

void Detach(SDL_Joystick* joystick) {
  // The id is read while the joystick is still open; detaching needs a device index, which is
  // looked up afterwards by that id.
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  SDL_JoystickClose(joystick);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
}

TEST_F(CallbackMenuInputTest, PadStickMovesAndButtonDecides) {
  SDL_Joystick* pad = OpenController();
  ASSERT_NE(pad, nullptr);
  // The pad has to be attached before the input singleton selects one.
  ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  CallbackLog log;
  CMenu* menu = OpenCurrent(log, 4);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // fully down
  Step();
  EXPECT_EQ(menu->cursor, 1);
  // Centring the stick for a frame ends the movement, so the button press is judged alone with the
  // cursor on row 1.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  Step();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  Step();
  EXPECT_EQ(log.Count(1, 1), 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  Step();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  Step();
  EXPECT_EQ(log.Count(2, 1), 1);
  Detach(pad);
}

TEST_F(CallbackMenuInputTest, ToolTipShowsAfterTheBalloonDelayOnTheCursorsItem) {
  // The balloon image has to exist before the tooltip is created.
  program_.write("bmp/balloon.png", SolidPng(32, 32, 0xFFFFFFFF));
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 0);
  CMenuItem item;
  item.text = "with tip";
  item.tip_text = "the tip";
  menu->AddItem(item);
  CMenu::Activate(menu);
  Step(0.25);
  EXPECT_FALSE(CallbackMenuState().tooltip);
  // The waits add up to 0.55 s, so the delay lies between 0.25 s and that.
  Step(0.3);
  ASSERT_TRUE(CallbackMenuState().tooltip);
  // A closed menu loses its tooltip at the next update, before it is deleted.
  menu->flags |= CMenu::kClosed;
  Step();
  EXPECT_FALSE(CallbackMenuState().tooltip);
}

}  // namespace
}  // namespace menu2_test
