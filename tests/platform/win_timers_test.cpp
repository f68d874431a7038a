/*
 * Checks when timers fall due, how their ids are given out and when their callbacks run, using a
 * clock the tests move by hand. A timer produces WM_TIMER only when the queue is asked, and its
 * callback runs only when that message is dispatched. The fixture therefore retrieves and
 * dispatches in one helper, and tests compare the ids retrieved with those the callback recorded.
 * The last test uses the real clock, because it has to wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"

namespace win = platform::win;
using win::MSG;

namespace {

// Unsigned, so adding past the maximum wraps to zero as defined behaviour, like a 32-bit
// millisecond counter.
uint32_t now = 0;
uint32_t Ticks() { return now; }

std::vector<uintptr_t> fired;
void OnTimer(HWND, win::UINT, uintptr_t id, uint32_t) { fired.push_back(id); }

win::LRESULT Procedure(HWND window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  return win::DefWindowProc(window, message, wparam, lparam);
}

class WinTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    win::ResetMessageQueue();
    win::SetTickSource(Ticks);
    now = 0xFFFFFF00u;  // close to the wrap of the millisecond clock
    fired.clear();
  }
  void TearDown() override {
    win::ResetMessageQueue();
    win::SetTickSource(nullptr);
  }
  // The timer messages waiting now, dispatched.
  std::vector<uintptr_t> TakeTimers() {
    std::vector<uintptr_t> ids;
    MSG message;
    while (win::PeekMessage(&message, nullptr, win::WM_TIMER, win::WM_TIMER, win::PM_REMOVE)) {
      ids.push_back(message.wParam);
      win::DispatchMessage(&message);
      // Bounds the loop in case a timer stays due after its message was removed; the clock stands
      // still here, so it would never end.
      if (ids.size() > 20) break;
    }
    return ids;
  }
};

}  // namespace

TEST_F(WinTimers, ATimerFiresOncePerDuePeriodEvenAfterManyPeriods) {
  // With no window and an id of 0, the call picks the id itself and returns it; 0 is never a valid
  // result.
  const uintptr_t id = win::SetTimer(nullptr, 0, 100, OnTimer);
  ASSERT_NE(id, 0u);
  now += 99;
  EXPECT_TRUE(TakeTimers().empty());
  now += 1;  // due across the wrap of the clock
  EXPECT_EQ(TakeTimers(), std::vector<uintptr_t>{id});
  EXPECT_EQ(fired, std::vector<uintptr_t>{id});
  // The clock passes zero in this step: 0xFFFFFF64 + 1000 wraps to 844. The next period counts
  // from here, so the timer is quiet until 944.
  now += 1000;  // ten periods late: one message, then a whole period again
  EXPECT_EQ(TakeTimers().size(), 1u);
  now += 99;
  EXPECT_TRUE(TakeTimers().empty());
  now += 1;
  EXPECT_EQ(TakeTimers().size(), 1u);
}

TEST_F(WinTimers, ShortPeriodsAreRaisedToTheMinimum) {
  win::SetTimer(nullptr, 0, 1, OnTimer);
  // A period of 1 was asked for, so silence until one tick before the minimum shows that it was
  // raised.
  now += win::USER_TIMER_MINIMUM - 1;
  EXPECT_TRUE(TakeTimers().empty());
  now += 1;
  EXPECT_EQ(TakeTimers().size(), 1u);
}

TEST_F(WinTimers, KilledTimersStopAndPeekingWithoutRemovingKeepsThemDue) {
  const uintptr_t id = win::SetTimer(nullptr, 0, 10, OnTimer);
  now += 10;
  MSG message;
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE));
  // The second peek finds the timer still due, as PM_NOREMOVE does not start a new period.
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE));
  EXPECT_EQ(message.message, win::WM_TIMER);
  EXPECT_TRUE(win::KillTimer(nullptr, id));
  EXPECT_FALSE(win::KillTimer(nullptr, id));
  // Killing the timer also withdraws the message that was already due.
  EXPECT_FALSE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE));
}

TEST_F(WinTimers, WindowlessTimersGetFreshIdsAndWindowTimersKeepTheirs) {
  const uintptr_t first = win::SetTimer(nullptr, 0, 10, OnTimer);
  const uintptr_t second = win::SetTimer(nullptr, 0, 10, OnTimer);
  EXPECT_NE(first, second);
  // A known id with a null window updates that timer instead of creating another, so the id comes
  // back unchanged.
  EXPECT_EQ(win::SetTimer(nullptr, first, 50, OnTimer), first);  // restarts the existing one

  win::RegisterClassExA({0, Procedure, "timer-test"});
  HWND window = win::CreateWindowExA(0, "timer-test", "t", 0, 0, 0, 8, 8, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // A window timer keeps the id its caller chose. It has no callback, so it shows up only as a
  // message.
  EXPECT_EQ(win::SetTimer(window, 77, 10, nullptr), 77u);
  now += 10;
  MSG message;
  ASSERT_TRUE(win::PeekMessage(&message, window, win::WM_TIMER, win::WM_TIMER, win::PM_REMOVE));
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.wParam, 77u);
  // The window's timers go with it.
  win::DestroyWindow(window);
  // Makes the two windowless timers due as well, so the check looks for 77 among ids that really
  // fired.
  now += 100;
  std::vector<uintptr_t> left = TakeTimers();
  EXPECT_EQ(std::count(left.begin(), left.end(), uintptr_t{77}), 0);
}

TEST_F(WinTimers, AMadeUpTimerMessageCallsNothing) {
  // Dispatch compares both the id and the callback address with the live timers, so a wrong value
  // in either calls nothing. Being due is not required: the clock never moves here, yet the
  // matching message runs the callback.
  const uintptr_t id = win::SetTimer(nullptr, 0, 10, OnTimer);
  MSG forged;
  forged.message = win::WM_TIMER;
  forged.wParam = id + 1;  // no such timer
  forged.lParam = reinterpret_cast<win::LPARAM>(&OnTimer);
  win::DispatchMessage(&forged);
  forged.wParam = id;
  forged.lParam = 0x1234;  // not the timer's callback
  win::DispatchMessage(&forged);
  EXPECT_TRUE(fired.empty());
  forged.lParam = reinterpret_cast<win::LPARAM>(&OnTimer);
  win::DispatchMessage(&forged);
  EXPECT_EQ(fired, std::vector<uintptr_t>{id});
}

TEST_F(WinTimers, GetMessageWakesForADueTimer) {
  // Restores the real clock. With the fixture's clock standing still, the timer would never fall
  // due and GetMessage would block forever.
  win::SetTickSource(nullptr);
  const uintptr_t id = win::SetTimer(nullptr, 0, 15, OnTimer);
  MSG message;
  ASSERT_GT(win::GetMessage(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, win::WM_TIMER);
  EXPECT_EQ(message.wParam, id);
}
