/*
 * Hands SDL events to TranslateSystemEvents and checks the window messages, key states and window
 * state that result. The fixture owns one window at a known position; its helpers build events for
 * that window, and Take empties the window's queue. Retrieval is part of the behaviour under test,
 * since GetKeyState changes only as key messages are taken out. Some tests pass several events in
 * one call, because the translation can depend on what follows in the batch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/key_state.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/system_events.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace win = platform::win;
using win::MSG;

namespace {

win::LRESULT Procedure(HWND window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  return win::DefWindowProc(window, message, wparam, lparam);
}

// The queue and the key states outlive a test, so both are cleared before and after each one; a
// key left down would alter the next test's messages.
class WinSystemEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // CS_DBLCLKS is needed for the double-click test: without it a second press is reported as an
    // ordinary button-down.
    win::RegisterClassExA({win::CS_DBLCLKS, Procedure, "events-test"});
    // The origin (100, 50) matters, as the mouse test adds it to client points to get screen
    // coordinates.
    window = win::CreateWindowExA(0, "events-test", "events", 0, 100, 50, 320, 240, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << win::GetLastWindowError();
    // Comes after the creation, so that messages caused by making the window do not show up in the
    // exact lists the tests compare.
    win::ResetMessageQueue();
    win::ClearKeyStates();
  }
  void TearDown() override {
    win::DestroyWindow(window);
    win::ResetMessageQueue();
    win::ClearKeyStates();
  }

  // SDL events name their window by this id, not by handle, so it must be set for an event to be
  // matched to this window.
  uint32_t Id() const { return SDL_GetWindowID(window->sdl); }

  // Passes each key as a batch of its own. Nothing is retrieved here, so the message waits until
  // Take or PeekMessage.
  void Key(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = Id();
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat ? 1 : 0;
    win::TranslateSystemEvents(&event, 1);
  }

  // Returns the event instead of passing it on, so that tests can put several into one batch. The
  // id is a parameter because one test uses a window other than the fixture's.
  static SDL_Event WindowEvent(uint32_t id, SDL_WindowEventID what, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = what;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
  }

  // The click count is what SDL reports for repeated presses; 2 marks the second press of a double
  // click.
  static SDL_Event Button(uint32_t id, uint8_t button, bool down, int x, int y, int clicks = 1) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = id;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    event.button.clicks = static_cast<uint8_t>(clicks);
    return event;
  }

  std::vector<MSG> Take() {
    std::vector<MSG> messages;
    MSG message;
    while (win::PeekMessage(&message, window, 0, 0, win::PM_REMOVE)) {
      if (message.message == win::WM_PAINT) {
        // Removing a WM_PAINT does not clear its cause, so the window is validated to let the loop
        // end. Paints are left out of the result because the tests compare exact message lists.
        win::ValidateRect(window);
        continue;
      }
      messages.push_back(message);
    }
    return messages;
  }

  HWND window = nullptr;
};

}  // namespace

// The high bits of lParam tell the cases apart: bit 29 means Alt is held, bit 30 that the key was
// already down, bit 31 that it is being released. A repeated Space is 0x4039, its release 0xC039.
// Alt's own press has bit 29 set, its release does not, though both are system messages. F10 is a
// system key even without Alt, with bit 29 clear.
TEST_F(WinSystemEvents, KeysBecomeKeyMessagesAndAltMakesThemSystemKeys) {
  Key(SDL_SCANCODE_SPACE, true);
  Key(SDL_SCANCODE_SPACE, true, true);
  Key(SDL_SCANCODE_SPACE, false);
  Key(SDL_SCANCODE_LALT, true);
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_RETURN, false);
  Key(SDL_SCANCODE_LALT, false);
  Key(SDL_SCANCODE_F10, true);
  const std::vector<MSG> messages = Take();
  struct Expected {
    win::UINT message;
    win::WPARAM key;
    uint32_t lparam;
  };
  const Expected expected[] = {
      {win::WM_KEYDOWN, win::VK_SPACE, 0x00390001},    {win::WM_KEYDOWN, win::VK_SPACE, 0x40390001},
      {win::WM_KEYUP, win::VK_SPACE, 0xC0390001},      {win::WM_SYSKEYDOWN, win::VK_MENU, 0x20380001},
      {win::WM_SYSKEYDOWN, win::VK_RETURN, 0x201C0001}, {win::WM_SYSKEYUP, win::VK_RETURN, 0xE01C0001},
      {win::WM_SYSKEYUP, win::VK_MENU, 0xC0380001},    {win::WM_SYSKEYDOWN, win::VK_F10, 0x00440001},
  };
  // Must stop the test on a mismatch, because the loop indexes both lists by the same number.
  ASSERT_EQ(messages.size(), std::size(expected));
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].message, expected[i].message);
    EXPECT_EQ(messages[i].wParam, expected[i].key);
    // Compared as 32 bits, since releases set bit 31 and may be sign-extended in a wider lParam.
    EXPECT_EQ(static_cast<uint32_t>(messages[i].lParam), expected[i].lparam);
  }
}

// GetKeyState answers for the message being handled; GetAsyncKeyState for the keyboard now.
TEST_F(WinSystemEvents, KeyStateFollowsRetrievalWhileAsyncStateFollowsTheKeyboard) {
  Key(SDL_SCANCODE_RSHIFT, true);
  // The down state is the top bit of a signed short, so a negative value means down and zero or
  // more means up.
  EXPECT_LT(win::GetAsyncKeyState(win::VK_SHIFT), 0);
  EXPECT_LT(win::GetAsyncKeyState(win::VK_RSHIFT), 0);
  EXPECT_GE(win::GetAsyncKeyState(win::VK_LSHIFT), 0);
  // The press is queued but not yet retrieved, so the message-side state still says up.
  EXPECT_GE(win::GetKeyState(win::VK_SHIFT), 0);
  MSG message;
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
  // The message carries the general Shift key; which side was pressed shows only in the key state.
  EXPECT_EQ(message.wParam, win::VK_SHIFT);
  EXPECT_LT(win::GetKeyState(win::VK_SHIFT), 0);
  EXPECT_LT(win::GetKeyState(win::VK_RSHIFT), 0);
  Key(SDL_SCANCODE_RSHIFT, false);
  // The same lag applies to the release: Shift counts as down until Take retrieves the key-up
  // message.
  EXPECT_LT(win::GetKeyState(win::VK_SHIFT), 0);
  Take();
  EXPECT_GE(win::GetKeyState(win::VK_SHIFT), 0);
  // The toggle bit flips on each press.
  Key(SDL_SCANCODE_CAPSLOCK, true);
  Key(SDL_SCANCODE_CAPSLOCK, false);
  Take();
  // The low bit is the toggle. The states were cleared in SetUp, so one press and release leaves
  // it at 1.
  EXPECT_EQ(win::GetKeyState(win::VK_CAPITAL) & 1, 1);
}

TEST_F(WinSystemEvents, TextInputArrivesAsCodePage932Bytes) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = Id();
  // UTF-8 of "a", U+3042 and U+1F600; the last is not in code page 932.
  std::strcpy(text.text.text, "a\xE3\x81\x82\xF0\x9F\x98\x80");
  win::TranslateSystemEvents(&text, 1);
  std::vector<win::WPARAM> bytes;
  for (const MSG& message : Take()) {
    EXPECT_EQ(message.message, win::WM_CHAR);
    bytes.push_back(message.wParam);
  }
  // U+3042 becomes two bytes, 0x82 and 0xA0, each in a WM_CHAR of its own. The character outside
  // the code page is dropped without a substitute, so three messages result.
  EXPECT_EQ(bytes, (std::vector<win::WPARAM>{'a', 0x82, 0xA0}));
}

TEST_F(WinSystemEvents, MouseButtonsWheelAndDoubleClicks) {
  // The third event has a click count of 2 and becomes the double-click message in place of a
  // button-down. The last one leaves the cursor at (3, 4), which the wheel message uses below.
  SDL_Event events[4] = {Button(Id(), SDL_BUTTON_LEFT, true, 10, 20), Button(Id(), SDL_BUTTON_LEFT, false, 10, 20),
                         Button(Id(), SDL_BUTTON_LEFT, true, 10, 20, 2), Button(Id(), SDL_BUTTON_X2, true, 3, 4)};
  win::TranslateSystemEvents(events, 4);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = Id();
  wheel.wheel.y = -2;
  wheel.wheel.preciseY = -2.0f;
  win::TranslateSystemEvents(&wheel, 1);
  const std::vector<MSG> messages = Take();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].message, win::WM_LBUTTONDOWN);
  // The button flags describe the state after the event: the press includes its own button, and
  // the release leaves 0.
  EXPECT_EQ(messages[0].wParam, win::MK_LBUTTON);
  EXPECT_EQ(win::GET_X_LPARAM(messages[0].lParam), 10);
  EXPECT_EQ(win::GET_Y_LPARAM(messages[0].lParam), 20);
  EXPECT_EQ(messages[1].message, win::WM_LBUTTONUP);
  EXPECT_EQ(messages[1].wParam, 0u);
  EXPECT_EQ(messages[2].message, win::WM_LBUTTONDBLCLK);
  EXPECT_EQ(messages[3].message, win::WM_XBUTTONDOWN);
  EXPECT_EQ(win::HIWORD(messages[3].wParam), win::XBUTTON2);
  EXPECT_EQ(messages[4].message, win::WM_MOUSEWHEEL);
  // The wheel distance is signed but sits in an unsigned high word, so it is cast to 16 bits
  // first: two notches down give -2 * 120 = -240.
  EXPECT_EQ(static_cast<int16_t>(win::HIWORD(messages[4].wParam)), -2 * win::WHEEL_DELTA);
  // The cursor position is the window's client point in screen coordinates.
  EXPECT_EQ(win::GET_X_LPARAM(messages[4].lParam), 103);
  // The wheel event sets no position, so the last button point is used: 100 + 3 = 103 and 50 + 4 =
  // 54. Button messages keep client coordinates instead.
  EXPECT_EQ(win::GET_Y_LPARAM(messages[4].lParam), 54);
}

TEST_F(WinSystemEvents, FocusFollowedByAClickActivatesByClick) {
  // The three events must share one batch: the translation has to see the click behind the focus
  // gain to report WA_CLICKACTIVE.
  SDL_Event events[3] = {WindowEvent(Id(), SDL_WINDOWEVENT_FOCUS_GAINED), Button(Id(), SDL_BUTTON_LEFT, true, 1, 1),
                         WindowEvent(Id(), SDL_WINDOWEVENT_FOCUS_LOST)};
  win::TranslateSystemEvents(events, 3);
  std::vector<win::UINT> kinds;
  std::vector<MSG> messages = Take();
  for (const MSG& message : messages) kinds.push_back(message.message);
  // Gaining focus announces the application first, then the window. Losing it reverses these two,
  // and the focus message comes last both times.
  const std::vector<win::UINT> expected = {win::WM_ACTIVATEAPP, win::WM_ACTIVATE, win::WM_SETFOCUS,
                                           win::WM_LBUTTONDOWN, win::WM_ACTIVATE, win::WM_ACTIVATEAPP,
                                           win::WM_KILLFOCUS};
  ASSERT_EQ(kinds, expected);
  EXPECT_EQ(messages[0].wParam, 1u);
  EXPECT_EQ(win::LOWORD(messages[1].wParam), win::WA_CLICKACTIVE);
  EXPECT_EQ(win::LOWORD(messages[4].wParam), win::WA_INACTIVE);
  EXPECT_EQ(messages[5].wParam, 0u);
  // Losing focus also clears the foreground window, so it is null until the next gain.
  EXPECT_EQ(win::GetForegroundWindow(), nullptr);

  // The same gain with no click in its batch is reported as WA_ACTIVE.
  SDL_Event alone = WindowEvent(Id(), SDL_WINDOWEVENT_FOCUS_GAINED);
  win::TranslateSystemEvents(&alone, 1);
  messages = Take();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(win::LOWORD(messages[1].wParam), win::WA_ACTIVE);
  EXPECT_EQ(win::GetForegroundWindow(), window);
}

TEST_F(WinSystemEvents, WindowManagerChangesBecomeSizeMessagesOnce) {
  SDL_Event events[5] = {WindowEvent(Id(), SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300),
                         WindowEvent(Id(), SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300),  // nothing new
                         WindowEvent(Id(), SDL_WINDOWEVENT_MINIMIZED),
                         WindowEvent(Id(), SDL_WINDOWEVENT_RESTORED),
                         WindowEvent(Id(), SDL_WINDOWEVENT_CLOSE)};
  win::TranslateSystemEvents(events, 5);
  const std::vector<MSG> messages = Take();
  // Five events give four messages, because the second size event repeats 400 x 300 and changes
  // nothing.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].message, win::WM_SIZE);
  EXPECT_EQ(messages[0].wParam, win::SIZE_RESTORED);
  EXPECT_EQ(win::LOWORD(messages[0].lParam), 400);
  EXPECT_EQ(win::HIWORD(messages[0].lParam), 300);
  EXPECT_EQ(messages[1].wParam, win::SIZE_MINIMIZED);
  EXPECT_EQ(messages[2].wParam, win::SIZE_RESTORED);
  // A close request only queues WM_CLOSE; the window still exists, so its rectangle can be read
  // below.
  EXPECT_EQ(messages[3].message, win::WM_CLOSE);
  win::RECT rect;
  win::GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, 400);
  EXPECT_FALSE(win::IsIconic(window));
}

TEST_F(WinSystemEvents, AnotherSdlWindowsChangesLeaveOurWindowAlone) {
  win::SetForegroundWindow(window);
  // Made through SDL directly, so its id belongs to none of the windows created through the window
  // functions.
  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(other, nullptr) << SDL_GetError();
  const uint32_t otherId = SDL_GetWindowID(other);
  win::ShowWindow(window, win::SW_SHOW);
  // Empties the queue of what showing and activating the window caused, so the later empty result
  // speaks only for the three events.
  Take();
  SDL_Event events[3] = {WindowEvent(otherId, SDL_WINDOWEVENT_HIDDEN),
                         WindowEvent(otherId, SDL_WINDOWEVENT_MINIMIZED),
                         WindowEvent(otherId, SDL_WINDOWEVENT_CLOSE)};
  win::TranslateSystemEvents(events, 3);
  SDL_DestroyWindow(other);
  // An id that is set but unknown must not fall back to the foreground window; only an event with
  // no id does that, as the next test shows.
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(win::IsWindowVisible(window));
  EXPECT_FALSE(win::IsIconic(window));
}

TEST_F(WinSystemEvents, EventsWithoutAWindowGoToTheForegroundWindow) {
  win::SetForegroundWindow(window);
  Key(SDL_SCANCODE_A, true);
  // Zero-filled, so the window id is 0 and the key goes to the foreground window. The first key
  // names its window and serves as comparison.
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_B;
  win::TranslateSystemEvents(&event, 1);
  const std::vector<MSG> messages = Take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].hwnd, window);
  EXPECT_EQ(messages[1].wParam, static_cast<win::WPARAM>('B'));
}
