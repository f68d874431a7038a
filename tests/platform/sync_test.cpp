#include "platform/sync/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ps = platform::sync;

namespace {

using Clock = std::chrono::steady_clock;

long long elapsed_ms(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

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
  EXPECT_EQ(ps::WaitForEvents({&manual, &automatic}, true, ps::kInfinite), ps::kWaitObject0);
  EXPECT_TRUE(manual.is_set());
  EXPECT_FALSE(automatic.is_set());
}

TEST(SyncEvent, EmptyOrNullListsFail) {
  ps::Event event(true, true);
  EXPECT_EQ(ps::WaitForEvents({}, false, 0), ps::kWaitFailed);
  EXPECT_EQ(ps::WaitForEvents({&event, nullptr}, true, 0), ps::kWaitFailed);
}
