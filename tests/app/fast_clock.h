#pragma once
// A clock that runs a whole number of times as fast as the real one from the moment it is made:
// the game's waits (fades, message pacing, the battle's walks and animations) pass in a fraction
// of their real time, so a whole-game test runs fewer frames for them, while every length the
// game measures on its own clock stays as long as it was.
#include <unistd.h>

#include <cstdint>

#include "platform/clock/clock.h"

namespace real_startup {

class FastClock : public platform::clock::Source {
 public:
  explicit FastClock(uint32_t timesAsFast)
      : timesAsFast_(timesAsFast),
        counterStart_(real_.counter()),
        millisecondsStart_(real_.milliseconds()),
        fileTimeStart_(real_.file_time_utc()) {}

  uint64_t counter() override { return counterStart_ + (real_.counter() - counterStart_) * timesAsFast_; }
  uint64_t frequency() override { return real_.frequency(); }
  uint32_t milliseconds() override {
    return millisecondsStart_ + (real_.milliseconds() - millisecondsStart_) * timesAsFast_;
  }
  uint64_t file_time_utc() override { return fileTimeStart_ + (real_.file_time_utc() - fileTimeStart_) * timesAsFast_; }
  bool local_offset_minutes(int* offset) override { return real_.local_offset_minutes(offset); }
  void sleep(uint32_t milliseconds) override {
    usleep(static_cast<useconds_t>(uint64_t(milliseconds) * 1000u / timesAsFast_));
  }

 private:
  platform::clock::Source& real_ = platform::clock::SystemSource();
  const uint64_t timesAsFast_;
  const uint64_t counterStart_;
  const uint32_t millisecondsStart_;
  const uint64_t fileTimeStart_;
};

}  // namespace real_startup
