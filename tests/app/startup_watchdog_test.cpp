// The start-up's bound: a stretch with no window in front of the user gives up once the bound
// has passed; a window asking the user stops the clock; the give-up logs, lets the
// single-instance lock go and exits with 1.
#include "app/startup/startup_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "app/system/single_instance.h"
#include "platform/win/instance_lock.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr uint32_t kBoundMs = 50;

struct GiveUps {
  std::mutex lock;
  int count = 0;
  std::string step;
  uint32_t bound_ms = 0;
  steady_clock::time_point when;

  StartupWatchdog::GiveUp recorder() {
    return [this](const char* name, uint32_t bound) {
      std::lock_guard guard(lock);
      ++count;
      step = name;
      bound_ms = bound;
      when = steady_clock::now();
    };
  }
  int calls() {
    std::lock_guard guard(lock);
    return count;
  }
  // Waits far longer than the bound, so that a busy machine does not fail the test.
  bool wait_for_one() {
    for (int i = 0; i < 500 && calls() == 0; ++i) std::this_thread::sleep_for(milliseconds(10));
    return calls() == 1;
  }
};

TEST(StartupWatchdog, AStretchWithoutAWindowGivesUpNamingItsStep) {
  GiveUps given;
  StartupWatchdog watchdog(kBoundMs, given.recorder());
  watchdog.step("launcher");
  ASSERT_TRUE(given.wait_for_one());
  EXPECT_EQ(given.step, "launcher");
  EXPECT_EQ(given.bound_ms, kBoundMs);
  std::this_thread::sleep_for(milliseconds(3 * kBoundMs));
  EXPECT_EQ(given.calls(), 1);
}

TEST(StartupWatchdog, AWindowAskingTheUserStopsTheClockAndItStartsAfreshAfterwards) {
  GiveUps given;
  StartupWatchdog watchdog(kBoundMs, given.recorder());
  steady_clock::time_point answered;
  const int answer = WhileAskingUser(watchdog, [&] {
    std::this_thread::sleep_for(milliseconds(6 * kBoundMs));
    answered = steady_clock::now();
    return 7;
  });
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(given.calls(), 0);
  ASSERT_TRUE(given.wait_for_one());
  EXPECT_GE(given.when - answered, milliseconds(kBoundMs));
}

TEST(StartupWatchdog, AWatchEndedInTimeNeverGivesUp) {
  GiveUps given;
  { StartupWatchdog watchdog(kBoundMs, given.recorder()); }
  std::this_thread::sleep_for(milliseconds(3 * kBoundMs));
  EXPECT_EQ(given.calls(), 0);
}

std::atomic<int> exitCode{-1};
void RecordExit(int code) { exitCode = code; }

TEST(StartupWatchdog, GivingUpLogsWhyLetsTheLockGoAndExitsWithOne) {
  const test_support::SavedEnvironment environment;
  test_support::TempFolder home;
  test_support::UseTemporaryHome(home.path());
  InitResourceTables(L"Ostrelan\\marrowen_1", L"");
  ASSERT_TRUE(AcquireSingleInstance());
  platform::win::InstanceLock next;
  ASSERT_FALSE(next.acquire(SingleInstanceLockPath()));

  // The log file's path is fixed by the first line a process logs, so the line is read from
  // the log's echo on standard error.
  exitCode = -1;
  testing::internal::CaptureStderr();
  GiveUpStartup("launcher", 60000, &RecordExit);
  const std::string written = testing::internal::GetCapturedStderr();

  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(next.acquire(SingleInstanceLockPath()));
  EXPECT_NE(written.find("Start-up gave up: no window after 60 s (stuck at: launcher)"), std::string::npos);
}

}  // namespace
