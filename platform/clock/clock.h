#pragma once
// The one way game code reaches time: the high-resolution process counter, the millisecond
// timer, the wall clock and sleeping. Everything goes through a replaceable source so that tests
// can set the time and make sleeps advance it.
#include <cstdint>

namespace platform::clock {

// Calendar time as the game prints it.
struct CalendarTime {
  int year;
  int month;        // 1..12
  int day_of_week;  // 0 = Sunday
  int day;          // 1..31
  int hour;
  int minute;
  int second;
  int milliseconds;
};

class Source {
 public:
  virtual ~Source() = default;
  // The performance counter and its ticks per second; a frequency of 0 means no counter.
  virtual uint64_t counter() = 0;
  virtual uint64_t frequency() = 0;
  // Milliseconds since some fixed start; wraps at 2^32.
  virtual uint32_t milliseconds() = 0;
  // Wall clock: 100 ns units since 1601-01-01 UTC.
  virtual uint64_t file_time_utc() = 0;
  // Offset of local time from UTC in minutes (east positive); false when unknown.
  virtual bool local_offset_minutes(int* offset) = 0;
  virtual void sleep(uint32_t milliseconds) = 0;
};

// The real clock (SDL's performance counter, the system's wall clock and time zone).
Source& SystemSource();

// Replaces the source for the whole process; null restores the real clock. Tests only.
void SetSource(Source* source);
Source& CurrentSource();

inline uint64_t PerformanceCounter() { return CurrentSource().counter(); }
inline uint64_t PerformanceFrequency() { return CurrentSource().frequency(); }
inline uint32_t TickCount() { return CurrentSource().milliseconds(); }
inline uint64_t FileTimeUtc() { return CurrentSource().file_time_utc(); }
inline void Sleep(uint32_t milliseconds) { CurrentSource().sleep(milliseconds); }

// Seconds since 1970-01-01 UTC (the C library's time()).
int64_t UnixTime();
CalendarTime UtcTime();
// Local time; falls back to UTC when the offset is unknown.
CalendarTime LocalTime();
// Local offset from UTC in minutes (east positive); false when unknown.
bool LocalOffsetMinutes(int* offset);
// Splits a file time (100 ns units since 1601) into calendar fields.
CalendarTime FileTimeToCalendar(uint64_t file_time);

// A source the test sets by hand; sleeping advances it.
class ManualSource : public Source {
 public:
  uint64_t counter() override { return counter_; }
  uint64_t frequency() override { return frequency_; }
  uint32_t milliseconds() override { return milliseconds_; }
  uint64_t file_time_utc() override { return file_time_; }
  bool local_offset_minutes(int* offset) override;
  void sleep(uint32_t milliseconds) override;

  // Moves every clock forward by `seconds` (the counter at its frequency).
  void advance(double seconds);
  void set_counter(uint64_t value) { counter_ = value; }
  void set_frequency(uint64_t value) { frequency_ = value; }
  void set_milliseconds(uint32_t value) { milliseconds_ = value; }
  void set_file_time(uint64_t value) { file_time_ = value; }
  void set_local_offset(bool known, int minutes) {
    offset_known_ = known;
    offset_minutes_ = minutes;
  }
  // Sleeps requested so far, and how many seconds each sleep advances the clock (default: the
  // requested time).
  int sleep_count() const { return sleep_count_; }
  void set_sleep_advance(double seconds) { sleep_advance_ = seconds; }

 private:
  uint64_t counter_ = 1000000;
  uint64_t frequency_ = 1000000000;
  uint32_t milliseconds_ = 0;
  uint64_t file_time_ = 0;
  bool offset_known_ = true;
  int offset_minutes_ = 0;
  int sleep_count_ = 0;
  double sleep_advance_ = -1.0;
};

// Installs a source for one scope and restores the previous one after it.
class ScopedSource {
 public:
  explicit ScopedSource(Source* source);
  ~ScopedSource();
  ScopedSource(const ScopedSource&) = delete;
  ScopedSource& operator=(const ScopedSource&) = delete;

 private:
  Source* previous_;
};

}  // namespace platform::clock
