/*
 * Feeds the message queue from posts, sends, SDL events, timers and invalid windows, then checks
 * what is retrieved, in which order, and when the window procedure runs. PeekMessage and
 * GetMessage hand out queued messages; the procedure sees those only after DispatchMessage,
 * whereas SendMessage reaches it without being returned. Tests therefore compare two records: the
 * retrieved messages and the shared list filled by the procedure. Each test starts with a reset
 * queue, a hand-driven clock and one window whose creation messages have been drained.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/system_events.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "tests/support/counting/allocation_counter.h"

namespace win = platform::win;
using win::MSG;
using win::UINT;

namespace {

struct Seen {
  HWND window;
  UINT message;
  win::WPARAM wparam;
};
// Global because the window procedure is a plain function and can capture nothing. It is written
// on the thread that owns the window, including for messages sent from another thread, so it needs
// no lock.
std::vector<Seen> seen;

// Logs each call, then answers WM_USER + 50 with twice its wparam, so a sender can tell that the
// result came from this procedure: 21 gives 42. Everything else takes the default path, which also
// validates a painted window.
win::LRESULT Record(HWND window, UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  seen.push_back({window, message, wparam});
  if (message == win::WM_USER + 50) return static_cast<win::LRESULT>(wparam * 2);
  return win::DefWindowProc(window, message, wparam, lparam);
}

// Moves only when a test adds to it, so no timer falls due on its own during a slow run.
uint32_t fakeTicks = 1000;
uint32_t FakeTicks() { return fakeTicks; }

class WinMessageQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a video driver already set in the environment; offscreen is only the
    // default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    win::RegisterClassExA({0, Record, "queue-test"});
    win::ResetMessageQueue();
    win::SetTickSource(FakeTicks);
    window = win::CreateWindowExA(0, "queue-test", "test", 0, 0, 0, 64, 48, nullptr, nullptr);
    // A failed ASSERT in SetUp makes the test body be skipped, so the tests can use the window
    // without checking it.
    ASSERT_NE(window, nullptr) << win::GetLastWindowError();
    Drain();
    // Must follow the drain and the creation, since both may run the procedure and leave entries
    // that the size checks would count.
    seen.clear();
  }
  void TearDown() override {
    // Destroyed before the reset, so whatever the destruction leaves in the queue is discarded as
    // well.
    win::DestroyWindow(window);
    win::ResetMessageQueue();
    win::SetTickSource(nullptr);
  }
  // Takes whatever SDL left behind for the new window.
  void Drain() {
    MSG message;
    while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
      // PM_REMOVE does not take a paint message away. Without validating the window, this loop
      // would get the same WM_PAINT forever.
      if (message.message == win::WM_PAINT) win::ValidateRect(message.hwnd);
    }
  }
  std::vector<UINT> TakeAll() {
    std::vector<UINT> order;
    MSG message;
    while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
      order.push_back(message.message);
      win::DispatchMessage(&message);
      // Stops the loop if some message keeps coming back, so a broken queue fails a test instead
      // of hanging it.
      if (order.size() > 50) break;
    }
    return order;
  }
  HWND window = nullptr;
};

// A repeat count of 1 in the low word and scan code 0x39 in bits 16-23.
win::LPARAM KeyParam() { return 0x00390001; }

}  // namespace

TEST_F(WinMessageQueue, RetrievalOrderIsPostedQuitInputPaintTimer) {
  // The sources are set up in nearly the reverse of the expected order, so arrival order alone
  // cannot produce the right result. The timer is made due first and must come out last.
  win::SetTimer(window, 7, 10, nullptr);
  fakeTicks += 10;
  win::InvalidateRect(window, false);
  // A hidden window yields no WM_PAINT, so it has to be shown for the paint step.
  win::ShowWindow(window, win::SW_SHOWNA);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_SPACE;
  win::TranslateSystemEvents(&key, 1);
  win::PostMessage(window, win::WM_USER + 1, 0, 0);
  // Quit takes no place among the posted messages: WM_USER + 2 is posted after it and still comes
  // out before it.
  win::PostQuitMessage(3);
  win::PostMessage(window, win::WM_USER + 2, 0, 0);

  std::vector<UINT> order;
  MSG message;
  for (int i = 0; i < 6 && win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE); ++i) {
    order.push_back(message.message);
    if (message.message == win::WM_QUIT) {
      EXPECT_EQ(message.wParam, 3u);
    }
    // An unvalidated window would keep giving WM_PAINT, and the timer, which ranks lower, would
    // never be reached.
    if (message.message == win::WM_PAINT) win::ValidateRect(window);
  }
  const std::vector<UINT> expected = {win::WM_USER + 1, win::WM_USER + 2, win::WM_QUIT,
                                      win::WM_KEYDOWN,  win::WM_PAINT,    win::WM_TIMER};
  EXPECT_EQ(order, expected);
}

// A key press a turn in a long fight: the queues keep their room, so a round of messages
// passing through them allocates nothing once one like it has.
TEST_F(WinMessageQueue, MessagesPassingThroughAgainAllocateNothingAndKeepTheirOrder) {
  SDL_Event keys[2]{};
  keys[0].type = SDL_KEYDOWN;
  keys[1].type = SDL_KEYUP;
  keys[0].key.keysym.scancode = keys[1].key.keysym.scancode = SDL_SCANCODE_RETURN;
  auto round = [&] {
    std::vector<UINT> order;
    // Reserving makes the list cost exactly one allocation; a round's 24 * 3 = 72 messages fit
    // into 80 without growth.
    order.reserve(80);
    for (int i = 0; i < 24; ++i) {
      win::TranslateSystemEvents(keys, 2);
      win::PostMessage(window, win::WM_USER + 1, 0, 0);
    }
    MSG message;
    while (order.size() < 80 && win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
      order.push_back(message.message);
    }
    return order;
  };
  // The first round lets the queues grow to their working size; only the second one is counted.
  const std::vector<UINT> first = round();
  const test_support::AllocationCount count;
  const std::vector<UINT> second = round();
  EXPECT_EQ(count.count(), 1);  // the round's own list
  ASSERT_EQ(first.size(), 72u);
  EXPECT_EQ(second, first);
  // Posted messages precede input, so indexes 0-23 hold the 24 posts and the key pairs begin at
  // 24, each press still before its release.
  EXPECT_EQ(first[23], win::WM_USER + 1);
  EXPECT_EQ(first[24], win::WM_KEYDOWN);
  EXPECT_EQ(first[25], win::WM_KEYUP);
}

TEST_F(WinMessageQueue, SendOnTheOwningThreadCallsTheProcedureAtOnce) {
  win::PostMessage(window, win::WM_USER + 1, 0, 0);
  // The earlier post is still waiting, yet the send runs the procedure at once, so it overtakes
  // the queue.
  EXPECT_EQ(win::SendMessage(window, win::WM_USER + 50, 21, 0), 42);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, win::WM_USER + 50);
  TakeAll();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].message, win::WM_USER + 1);
}

TEST_F(WinMessageQueue, SendFromAnotherThreadWaitsForTheWindowThread) {
  win::LRESULT result = 0;
  // Blocks inside SendMessage until this thread looks into its queue, so the loop below must keep
  // peeking before the join.
  std::thread sender([&] { result = win::SendMessage(window, win::WM_USER + 50, 5, 0); });
  // The window thread runs the sent message inside its retrieval, never returning it.
  win::PostMessage(window, win::WM_USER + 1, 0, 0);
  // Waits about two seconds at least before giving up. The filter admits only WM_USER + 50, so the
  // posted message cannot be returned and any result would be the sent one.
  for (int i = 0; i < 2000 && seen.empty(); ++i) {
    MSG message;
    if (win::PeekMessage(&message, nullptr, win::WM_USER + 50, win::WM_USER + 50, win::PM_REMOVE)) {
      ADD_FAILURE() << "a sent message was returned by PeekMessage";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The result may be read only after the join, as the sender thread writes it.
  sender.join();
  EXPECT_EQ(result, 10);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, win::WM_USER + 50);
}

TEST_F(WinMessageQueue, FiltersByWindowAndRangeButNeverHideQuit) {
  win::PostMessage(window, win::WM_USER + 1, 0, 0);
  win::PostMessage(nullptr, win::WM_USER + 2, 0, 0);
  win::PostMessage(window, win::WM_KEYDOWN, 'A', KeyParam());
  MSG message;
  // The range filter passes over two earlier posts and takes the key, leaving both in the queue.
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, win::WM_KEYFIRST, win::WM_KEYLAST, win::PM_REMOVE));
  EXPECT_EQ(message.message, win::WM_KEYDOWN);
  // PM_NOREMOVE leaves the message in place, so the next call gets the same one. The post to a
  // null window does not match the window filter.
  ASSERT_TRUE(win::PeekMessage(&message, window, 0, 0, win::PM_NOREMOVE));
  EXPECT_EQ(message.message, win::WM_USER + 1);
  ASSERT_TRUE(win::PeekMessage(&message, window, 0, 0, win::PM_REMOVE));
  EXPECT_FALSE(win::PeekMessage(&message, window, 0, 0, win::PM_REMOVE));  // the thread message stays
  win::PostQuitMessage(0);
  // WM_QUIT fits neither the key range nor the window, and is returned all the same. Otherwise a
  // filtered loop could never end.
  ASSERT_TRUE(win::PeekMessage(&message, window, win::WM_KEYFIRST, win::WM_KEYLAST, win::PM_REMOVE));
  EXPECT_EQ(message.message, win::WM_QUIT);
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.message, win::WM_USER + 2);
}

TEST_F(WinMessageQueue, GetMessageWaitsForAPostFromAnotherThreadAndEndsOnQuit) {
  std::thread poster([this] {
    // Gives this thread time to enter GetMessage and wait, so the post has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    win::PostMessage(window, win::WM_USER + 3, 0, 0);
    win::PostQuitMessage(9);
  });
  MSG message;
  EXPECT_GT(win::GetMessage(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, win::WM_USER + 3);
  // Returns 0 for WM_QUIT but still fills in the message, so the exit code can be read from
  // wParam.
  EXPECT_EQ(win::GetMessage(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.wParam, 9u);
  poster.join();
}

TEST_F(WinMessageQueue, PaintStaysUntilTheWindowIsValidated) {
  win::ShowWindow(window, win::SW_SHOWNA);
  win::InvalidateRect(window, false);
  MSG message;
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(message.message, win::WM_PAINT);
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(message.message, win::WM_PAINT);
  win::DispatchMessage(&message);  // the default procedure validates
  EXPECT_FALSE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
}

TEST_F(WinMessageQueue, HiddenWindowsAreNotPainted) {
  win::ShowWindow(window, win::SW_HIDE);
  win::InvalidateRect(window, false);
  MSG message;
  EXPECT_FALSE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
}

TEST_F(WinMessageQueue, MessagesForADestroyedWindowAreDropped) {
  HWND other = win::CreateWindowExA(0, "queue-test", "other", 0, 0, 0, 10, 10, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  win::PostMessage(other, win::WM_USER + 4, 0, 0);
  win::DestroyWindow(other);
  EXPECT_FALSE(win::PostMessage(other, win::WM_USER + 5, 0, 0));
  // Destroying the window may itself call the procedure; those entries are not what this test is
  // about.
  seen.clear();
  EXPECT_TRUE(TakeAll().empty());
  EXPECT_TRUE(seen.empty());
}

TEST_F(WinMessageQueue, TranslateMessageMakesCharactersForKeysWithoutText) {
  MSG key;
  key.hwnd = window;
  key.message = win::WM_KEYDOWN;
  // Return yields a WM_CHAR from the key press itself, whereas a letter is left to text input.
  // Posting one for 'A' as well would type it twice.
  key.wParam = 0x0D;
  key.lParam = 0x001C0001;
  EXPECT_TRUE(win::TranslateMessage(&key));
  key.wParam = 'A';
  EXPECT_TRUE(win::TranslateMessage(&key));  // 'A' arrives through text input instead
  MSG message;
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(message.message, win::WM_CHAR);
  EXPECT_EQ(message.wParam, 0x0Du);
  EXPECT_FALSE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
  key.message = win::WM_USER;
  EXPECT_FALSE(win::TranslateMessage(&key));
}
