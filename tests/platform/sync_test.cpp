/*
 * Checks events, waits on several events, the processor count and a recursive lock using real
 * threads. Waits with a timeout of 0 serve as polls, while short sleeps give other threads time to
 * reach their waits. One test reads the kernel's count of context switches to prove that sleeping
 * threads were left alone. Threads that wait without limit must have their events set before they
 * are joined.
 */
#include "platform/sync/event.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/sync/lock_soon.h"
#include "platform/sync/thread.h"

namespace ps = platform::sync;

namespace {

using Clock = std::chrono::steady_clock;

long long elapsed_ms(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// How often the thread has given up the processor to wait, from the kernel's accounting.
long voluntary_switches(long thread) {
  // The path needs the kernel's thread id, which is why the waiting threads report gettid and not
  // their std::thread id.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/status", thread);
  // Stays -1 when the file cannot be opened or no line matches.
  long switches = -1;
  if (FILE* file = std::fopen(path, "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, file))
      if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &switches) == 1) break;
    std::fclose(file);
  }
  return switches;
}

}  // namespace

// The skinning workers sleep on events of their own while the drawing thread sets others
// hundreds of times a frame: each needless wake-up costs a worker a trip through the scheduler.
TEST(SyncEvent, SettingOneEventLeavesThreadsWaitingOnOthersAsleep) {
  // The first argument chooses manual reset, the second the starting state. The wait for all mixes
  // both sorts.
  ps::Event mine(false, false), other(false, false), all_of_a(true, false), all_of_b(true, false), theirs(false, false);
  // 0 means that the thread has not reported its id yet.
  std::atomic<long> single_waiter{0}, multi_waiter{0};
  std::jthread single([&] {
    single_waiter = syscall(SYS_gettid);
    mine.wait(ps::kInfinite);
  });
  std::jthread multi([&] {
    multi_waiter = syscall(SYS_gettid);
    ps::WaitForEvents({&all_of_a, &all_of_b, &theirs}, true, ps::kInfinite);
  });
  while (!single_waiter || !multi_waiter) std::this_thread::yield();
  // The ids are published just before the waits begin. The pause lets both threads fall asleep, so
  // that first switch is not counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const long single_before = voluntary_switches(single_waiter), multi_before = voluntary_switches(multi_waiter);
  for (int i = 0; i < 200; ++i) {
    other.set();
    // Takes the auto-reset event back, so each of the 200 sets is a real change. Waiters woken by
    // each one would show about 200 switches, not 2.
    other.wait(0);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  EXPECT_LE(voluntary_switches(single_waiter) - single_before, 2);
  EXPECT_LE(voluntary_switches(multi_waiter) - multi_before, 2);
  // Both threads wait without limit, so their events must be set before the joins; the second
  // needs all three.
  mine.set();
  single.join();
  all_of_a.set();
  all_of_b.set();
  theirs.set();
  multi.join();
}

TEST(SyncEvent, ManualResetStaysSetUntilReset) {
  ps::Event event(true, false);
  EXPECT_FALSE(event.is_set());
  event.set();
  EXPECT_TRUE(event.wait(0));
  EXPECT_TRUE(event.wait(0));
  event.reset();
  EXPECT_FALSE(event.wait(0));
  ps::Event initially(true, true);
  EXPECT_TRUE(initially.is_set());
}

TEST(SyncEvent, AutoResetIsClearedByTheWaitThatSeesIt) {
  ps::Event event(false, true);
  EXPECT_TRUE(event.wait(0));
  EXPECT_FALSE(event.is_set());
  EXPECT_FALSE(event.wait(0));
}

TEST(SyncEvent, WaitTimesOutAfterAboutTheTimeGiven) {
  ps::Event event(true, false);
  const auto start = Clock::now();
  EXPECT_FALSE(event.wait(50));
  // Leaves 5 ms of slack under the 50 asked for.
  EXPECT_GE(elapsed_ms(start), 45);
  EXPECT_EQ(ps::WaitForEvents({&event}, false, 30), ps::kWaitTimeout);
}

TEST(SyncEvent, SetFromAnotherThreadWakesTheWaiter) {
  ps::Event event(false, false);
  std::jthread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.set();
  });
  EXPECT_TRUE(event.wait(ps::kInfinite));
  EXPECT_FALSE(event.is_set());
}

TEST(SyncEvent, OneSetOfAnAutoResetEventReleasesOneWaiter) {
  ps::Event event(false, false);
  std::atomic<int> woken{0};
  // Each waiter adds 1 only if the event released it. The one left over runs into its 500 ms
  // timeout and adds 0.
  std::jthread a([&] { woken += event.wait(500) ? 1 : 0; });
  std::jthread b([&] { woken += event.wait(500) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  event.set();
  a.join();
  b.join();
  EXPECT_EQ(woken.load(), 1);
}

TEST(SyncEvent, WaitForAnyGivesTheLowestSetIndexAndResetsOnlyIt) {
  ps::Event first(false, false), second(false, true), third(false, true);
  // The first event is unset, so the lowest set index is 1. The third is set too, but must keep
  // its state for a later wait.
  EXPECT_EQ(ps::WaitForEvents({&first, &second, &third}, false, 0), ps::kWaitObject0 + 1);
  EXPECT_FALSE(second.is_set());
  EXPECT_TRUE(third.is_set());
}

TEST(SyncEvent, WaitForAllNeedsEveryEventAndResetsTheAutoOnes) {
  ps::Event manual(true, true), automatic(false, false);
  EXPECT_EQ(ps::WaitForEvents({&manual, &automatic}, true, 20), ps::kWaitTimeout);
  EXPECT_TRUE(manual.is_set());  // a failed wait takes nothing
  std::jthread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    automatic.set();
  });
  // A wait for all reports plain kWaitObject0, with no index added.
  EXPECT_EQ(ps::WaitForEvents({&manual, &automatic}, true, ps::kInfinite), ps::kWaitObject0);
  EXPECT_TRUE(manual.is_set());
  EXPECT_FALSE(automatic.is_set());
}

TEST(SyncEvent, EmptyOrNullListsFail) {
  ps::Event event(true, true);
  EXPECT_EQ(ps::WaitForEvents({}, false, 0), ps::kWaitFailed);
  // The null entry fails the call even though the other event is set.
  EXPECT_EQ(ps::WaitForEvents({&event, nullptr}, true, 0), ps::kWaitFailed);
}

// The skinning pool sizes its waits by the processors it may use, which a pinned process has
// fewer of than the machine.
TEST(SyncThread, ProcessorsAvailableCountsTheThreadsAffinityNotTheMachine) {
  cpu_set_t start;
  CPU_ZERO(&start);
  ASSERT_EQ(sched_getaffinity(0, sizeof start, &start), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &start)) allowed.push_back(cpu);
  EXPECT_EQ(ps::ProcessorsAvailable(), allowed.size());
  std::vector<uint32_t> seen;
  // Affinity belongs to a thread, so the pinning is done on one that ends here and the test's own
  // thread keeps its processors.
  std::thread pinned([&] {
    for (size_t count = 1; count <= std::min<size_t>(2, allowed.size()); ++count) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &set);
      // Giving up leaves seen too short, which fails the comparison below.
      if (sched_setaffinity(0, sizeof set, &set) != 0) return;
      seen.push_back(ps::ProcessorsAvailable());
    }
  });
  pinned.join();
  const std::vector<uint32_t> expected =
      allowed.size() >= 2 ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{1};
  EXPECT_EQ(seen, expected);
}

// A lock held longer than the spin before the sleep is still had once let go; the owning thread
// takes it again at once.
TEST(SyncLockSoon, WaitsOutALongHoldAndTakesALockItsThreadHolds) {
  ps::RecursiveLock lock;
  std::atomic<bool> held{false};
  std::atomic<bool> letGo{false};
  std::thread holder([&] {
    ps::LockSoon(lock);
    // The second call must return at once on a lock this thread already has; two unlocks are then
    // needed to free it.
    ps::LockSoon(lock);
    held = true;
    ps::SleepThread(50);
    // Set before the unlocks, so whoever gets the lock next must find it true. Set afterwards, the
    // other thread could get in first and read false.
    letGo = true;
    lock.unlock();
    lock.unlock();
  });
  while (!held) ps::SleepThread(1);
  ps::LockSoon(lock);
  EXPECT_TRUE(letGo);
  lock.unlock();
  holder.join();
}
