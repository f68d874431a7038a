/*
 * Supplies the time functions from one replaceable source and converts file times to calendar
 * fields. The free functions ask for the current source on each call, so a swap takes effect at
 * the next read. Calendar and Unix times are both derived from the source's file time, which lets
 * a manual source control them as well.
 */
#include "platform/clock/clock.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform::clock {
namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

class RealSource : public Source {
 public:
  uint64_t counter() override { return SDL_GetPerformanceCounter(); }
  uint64_t frequency() override { return SDL_GetPerformanceFrequency(); }
  uint32_t milliseconds() override {
    timespec now{};
    // The monotonic clock does not jump when the wall clock is set; the cast below wraps after
    // about 49.7 days.
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return uint32_t(ms);
  }
  uint64_t file_time_utc() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpochAsFileTime + uint64_t(now.tv_sec) * 10000000u + uint64_t(now.tv_nsec) / 100u;
  }
  bool local_offset_minutes(int* offset) override {
    const time_t now = time(nullptr);
    tm local{};
    if (!localtime_r(&now, &local)) return false;
    *offset = int(local.tm_gmtoff / 60);
    return true;
  }
  void sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

// Null stands for the real clock. The pointer is not owned, so an installed source must outlive
// its use.
std::atomic<Source*> current_source{nullptr};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int* year, int* month, int* day) {
  // Counts from 0000-03-01 instead, which puts the leap day at the end of the year. Day 0 becomes
  // 719468: era 4, year 369 of it, day 306, which is 1 January 1970.
  days += 719468;
  // Division truncates toward zero, so negative days are lowered first to land in the era before:
  // -1 gives era -1.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0; 10 and 11 are January and February, which belong to the next
  // civil year.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  *year = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
  *month = int(m);
  *day = int(d);
}

}  // namespace

Source& SystemSource() {
  static RealSource source;
  return source;
}

void SetSource(Source* source) { current_source.store(source); }

Source& CurrentSource() {
  Source* source = current_source.load();
  return source ? *source : SystemSource();
}

int64_t UnixTime() {
  const uint64_t file_time = FileTimeUtc();
  // The values are unsigned, so times before 1970 are subtracted the other way round and negated:
  // 5 seconds before gives -5.
  if (file_time < kUnixEpochAsFileTime) return -int64_t((kUnixEpochAsFileTime - file_time) / 10000000u);
  return int64_t((file_time - kUnixEpochAsFileTime) / 10000000u);
}

CalendarTime FileTimeToCalendar(uint64_t file_time) {
  const uint64_t total_ms = file_time / 10000u;
  const int64_t total_days = int64_t(total_ms / 86400000u);
  const uint64_t ms_of_day = total_ms % 86400000u;
  CalendarTime out{};
  // Day 0 of file time (1601-01-01) lies 134774 days before the Unix epoch.
  CivilFromDays(total_days - 134774, &out.year, &out.month, &out.day);
  out.day_of_week = int((total_days + 1) % 7);  // 1601-01-01 was a Monday
  out.hour = int(ms_of_day / 3600000u);
  out.minute = int(ms_of_day / 60000u % 60u);
  out.second = int(ms_of_day / 1000u % 60u);
  out.milliseconds = int(ms_of_day % 1000u);
  return out;
}

CalendarTime UtcTime() { return FileTimeToCalendar(FileTimeUtc()); }

bool LocalOffsetMinutes(int* offset) {
  // The source writes to a local, so the caller's value stays untouched on failure.
  int minutes = 0;
  if (!CurrentSource().local_offset_minutes(&minutes)) return false;
  *offset = minutes;
  return true;
}

CalendarTime LocalTime() {
  const uint64_t utc = FileTimeUtc();
  int offset = 0;
  if (!LocalOffsetMinutes(&offset)) return FileTimeToCalendar(utc);
  const int64_t shift = int64_t(offset) * 60 * 10000000;
  // A west offset larger than the time itself would wrap below zero, so it stops at 1601-01-01.
  if (shift < 0 && uint64_t(-shift) > utc) return FileTimeToCalendar(0);
  return FileTimeToCalendar(uint64_t(int64_t(utc) + shift));
}

bool ManualSource::local_offset_minutes(int* offset) {
  if (!offset_known_) return false;
  *offset = offset_minutes_;
  return true;
}

void ManualSource::sleep(uint32_t milliseconds) {
  ++sleep_count_;
  // A negative setting means the requested time; 0 makes sleeps count without moving the clocks.
  advance(sleep_advance_ >= 0.0 ? sleep_advance_ : milliseconds * 0.001);
}

void ManualSource::advance(double seconds) {
  if (seconds <= 0.0) return;
  // Each clock rounds to its own nearest unit: 0.0004 seconds adds 4000 to the file time but
  // nothing to the milliseconds.
  counter_ += uint64_t(seconds * double(frequency_) + 0.5);
  milliseconds_ += uint32_t(uint64_t(seconds * 1000.0 + 0.5));
  file_time_ += uint64_t(seconds * 10000000.0 + 0.5);
}

// Saves the raw pointer before replacing it, so a null one restores the real clock. Nested scopes
// must end in reverse order.
ScopedSource::ScopedSource(Source* source) : previous_(current_source.load()) { SetSource(source); }
ScopedSource::~ScopedSource() { SetSource(previous_); }

}  // namespace platform::clock
