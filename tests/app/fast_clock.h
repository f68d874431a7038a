#pragma once
// A clock that runs a whole number of times as fast as the real one from the moment it is made,
// and at another pace from any later moment: the game's waits (fades, message pacing, the
// battle's walks and animations) pass in a fraction of their real time, so a whole-game test runs
// fewer frames for them, while every length the game measures on its own clock stays as long as
// it was.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>

#include "platform/clock/clock.h"

namespace real_startup {

class FastClock : public platform::clock::Source {
 public:
  explicit FastClock(uint32_t timesAsFast) {
    const uint64_t counter = real_.counter();
    const uint32_t milliseconds = real_.milliseconds();
    const uint64_t fileTime = real_.file_time_utc();
    pace_ = &paces_.emplace_back(pace_t{timesAsFast, counter, counter, milliseconds, milliseconds, fileTime, fileTime});
  }

  // From now on the clock runs `timesAsFast` times as fast as the real one, going on from where
  // it stands: no reading goes back or jumps. The game's other threads may read the clock
  // meanwhile: each reading takes one pace whole, and the paces before stay for them.
  void runFrom(uint32_t timesAsFast) {
    if (pace().timesAsFast == timesAsFast) return;
    pace_t next{timesAsFast, real_.counter(), 0, real_.milliseconds(), 0, real_.file_time_utc(), 0};
    const pace_t& now = *pace_.load(std::memory_order_acquire);
    next.counter = now.counterAt(next.realCounter);
    next.milliseconds = now.millisecondsAt(next.realMilliseconds);
    next.fileTime = now.fileTimeAt(next.realFileTime);
    pace_.store(&paces_.emplace_back(next), std::memory_order_release);
  }

  uint64_t counter() override { return pace().counterAt(real_.counter()); }
  uint64_t frequency() override { return real_.frequency(); }
  uint32_t milliseconds() override { return pace().millisecondsAt(real_.milliseconds()); }
  uint64_t file_time_utc() override { return pace().fileTimeAt(real_.file_time_utc()); }
  bool local_offset_minutes(int* offset) override { return real_.local_offset_minutes(offset); }
  void sleep(uint32_t milliseconds) override {
    usleep(static_cast<useconds_t>(uint64_t(milliseconds) * 1000u / pace().timesAsFast));
  }

 private:
  // The real readings when the pace last changed, and this clock's readings then.
  struct pace_t {
    uint64_t timesAsFast;
    uint64_t realCounter;
    uint64_t counter;
    uint32_t realMilliseconds;
    uint32_t milliseconds;
    uint64_t realFileTime;
    uint64_t fileTime;

    uint64_t counterAt(uint64_t real) const { return counter + (real - realCounter) * timesAsFast; }
    uint32_t millisecondsAt(uint32_t real) const {
      return milliseconds + (real - realMilliseconds) * static_cast<uint32_t>(timesAsFast);
    }
    uint64_t fileTimeAt(uint64_t real) const { return fileTime + (real - realFileTime) * timesAsFast; }
  };

  const pace_t& pace() const { return *pace_.load(std::memory_order_acquire); }

  platform::clock::Source& real_ = platform::clock::SystemSource();
  std::deque<pace_t> paces_;
  std::atomic<const pace_t*> pace_{nullptr};
};

}  // namespace real_startup
