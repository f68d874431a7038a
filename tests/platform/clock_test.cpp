/*
 * Checks the clock functions against a source the test sets by hand and, in the last test, against
 * the machine's own clock. A ScopedSource makes a ManualSource current for as long as the scope
 * lives, so free functions such as UnixTime and Sleep read and advance the values the test chose.
 * When the scope ends the system source is current again, which keeps one test's fixed time out of
 * the next.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include "platform/clock/elapsed_time.h"

namespace {

using namespace platform::clock;

TEST(ClockCalendar, FileTimesSplitIntoCalendarFields) {
  struct Case {
    uint64_t file_time;
    CalendarTime expected;
  };
  // The weekday stands before the day of the month, so {2024, 2, 4, 29, ...} is Thursday, 29
  // February.
  const Case cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},                               // a Monday
      {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},           // a Thursday
      {133537247981230000ull, {2024, 2, 4, 29, 23, 59, 58, 123}},     // leap day
  };
  for (const Case& c : cases) {
    const CalendarTime t = FileTimeToCalendar(c.file_time);
    EXPECT_EQ(t.year, c.expected.year) << c.file_time;
    EXPECT_EQ(t.month, c.expected.month) << c.file_time;
    EXPECT_EQ(t.day_of_week, c.expected.day_of_week) << c.file_time;
    EXPECT_EQ(t.day, c.expected.day) << c.file_time;
    EXPECT_EQ(t.hour, c.expected.hour) << c.file_time;
    EXPECT_EQ(t.minute, c.expected.minute) << c.file_time;
    EXPECT_EQ(t.second, c.expected.second) << c.file_time;
    EXPECT_EQ(t.milliseconds, c.expected.milliseconds) << c.file_time;
  }
}

TEST(ClockSource, TestsSetTheWallClockAndTheLocalOffset) {
  ManualSource source;
  ScopedSource scoped(&source);
  source.set_file_time(133537247981230000ull);
  source.set_local_offset(true, 9 * 60);
  EXPECT_EQ(UnixTime(), 1709251198);
  const CalendarTime local = LocalTime();
  EXPECT_EQ(local.month, 3);  // 2024-03-01 08:59 in UTC+9
  EXPECT_EQ(local.day, 1);
  EXPECT_EQ(local.hour, 8);
  int offset = 0;
  EXPECT_TRUE(LocalOffsetMinutes(&offset));
  EXPECT_EQ(offset, 540);

  source.set_local_offset(false, 0);
  EXPECT_FALSE(LocalOffsetMinutes(&offset));
  EXPECT_EQ(LocalTime().day, 29);  // falls back to UTC

  // 1000 units of 100 ns are only 0.1 ms after the start of 1601. Ten hours less would be
  // negative, which an unsigned file time cannot hold.
  source.set_file_time(1000);
  source.set_local_offset(true, -600);  // before the epoch of file times: no wrap to year 58000
  EXPECT_EQ(LocalTime().year, 1601);
}

TEST(ClockSource, SleepAdvancesEveryClockOfAManualSource) {
  ManualSource source;
  ScopedSource scoped(&source);
  const uint64_t counter = PerformanceCounter();
  const uint32_t ms = TickCount();
  const uint64_t wall = FileTimeUtc();
  Sleep(250);
  EXPECT_EQ(source.sleep_count(), 1);
  // 250 ms is a quarter of a second, hence a quarter of the frequency here and 2,500,000 units of
  // 100 ns on the wall clock.
  EXPECT_EQ(PerformanceCounter() - counter, PerformanceFrequency() / 4);
  EXPECT_EQ(TickCount() - ms, 250u);
  EXPECT_EQ(FileTimeUtc() - wall, 2500000u);
}

TEST(ClockSource, RealClockMovesForwardAndIsRestoredAfterAScope) {
  {
    ManualSource source;
    ScopedSource scoped(&source);
    EXPECT_EQ(&CurrentSource(), &source);
  }
  EXPECT_EQ(&CurrentSource(), &SystemSource());
  EXPECT_GT(PerformanceFrequency(), 0u);
  const uint64_t before = PerformanceCounter();
  Sleep(2);
  EXPECT_GT(PerformanceCounter(), before);
  EXPECT_GT(UnixTime(), 1700000000);
  const double first = GetElapsedTime();
  // Two readings may give the same value, so equality passes.
  EXPECT_GE(GetElapsedTime(), first);
}

}  // namespace
