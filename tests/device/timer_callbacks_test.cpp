/*
 * Runs real timers for short spans and checks which callbacks came in. Record is the callback in
 * use: it writes the timer id into the Calls object passed as its context. Pump has to run for
 * timer messages to be dispatched, and the queue is reset before and after each test so none carry
 * over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "device/graphics/application/timer_callbacks.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"

namespace win = platform::win;

namespace {

// Must outlive its timer, as the callback writes through a bare pointer to it.
struct Calls {
  std::vector<uintptr_t> ids;
  bool stopSelf = false;
};

void Record(uintptr_t id, void* context) {
  auto* calls = static_cast<Calls*>(context);
  calls->ids.push_back(id);
  // Stops the timer from inside its own callback, after the call was recorded.
  if (calls->stopSelf) StopTimerCallback(id);
}

// Pumps timer messages for about `ms` milliseconds.
void Pump(int ms) {
  const uint32_t end = win::GetTickCount() + static_cast<uint32_t>(ms);
  // The signed difference stays right when the 32-bit tick count wraps: an end of 0x10 seen from
  // 0xFFFFFFF0 is still 32 ms away.
  while (static_cast<int32_t>(end - win::GetTickCount()) > 0) {
    win::MSG message;
    while (win::PeekMessage(&message, nullptr, win::WM_TIMER, win::WM_TIMER, win::PM_REMOVE)) {
      win::DispatchMessage(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class TimerCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    win::ResetMessageQueue();
  }
  void TearDown() override { win::ResetMessageQueue(); }
};

}  // namespace

TEST_F(TimerCallbacks, CallbackRunsWithItsIdAndContextUntilStopped) {
  Calls calls;
  const uintptr_t id = StartTimerCallback(Record, &calls);
  ASSERT_NE(id, 0u);
  Pump(100);
  ASSERT_GE(calls.ids.size(), 2u);
  for (uintptr_t seen : calls.ids) EXPECT_EQ(seen, id);
  StopTimerCallback(id);
  const size_t before = calls.ids.size();
  Pump(50);
  EXPECT_EQ(calls.ids.size(), before);
  StopTimerCallback(id);  // a second stop is harmless
}

TEST_F(TimerCallbacks, NullCallbackStartsNothing) {
  EXPECT_EQ(StartTimerCallback(nullptr, nullptr), 0u);
}

TEST_F(TimerCallbacks, CallbackMayStopItsOwnTimer) {
  Calls calls;
  calls.stopSelf = true;
  ASSERT_NE(StartTimerCallback(Record, &calls), 0u);
  Pump(80);
  // One call although 80 ms leave time for more, so the stop took effect at once.
  EXPECT_EQ(calls.ids.size(), 1u);
}

TEST_F(TimerCallbacks, TwoTimersKeepTheirOwnContexts) {
  Calls first;
  Calls second;
  const uintptr_t a = StartTimerCallback(Record, &first);
  const uintptr_t b = StartTimerCallback(Record, &second);
  ASSERT_NE(a, b);
  Pump(60);
  StopTimerCallback(a);
  StopTimerCallback(b);
  ASSERT_FALSE(first.ids.empty());
  ASSERT_FALSE(second.ids.empty());
  // Ids in the wrong list would mean the contexts were mixed up.
  for (uintptr_t id : first.ids) EXPECT_EQ(id, a);
  for (uintptr_t id : second.ids) EXPECT_EQ(id, b);
}
