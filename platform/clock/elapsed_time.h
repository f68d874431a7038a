#pragma once
// The process clock that every timed part of the game reads.
#include <cstdint>
#include <mutex>

namespace platform::clock {

// Seconds since the first reading, never below an earlier reading. Uses the performance counter
// when it has a positive frequency at the first reading, else the millisecond timer, whose
// difference is taken modulo 2^32 so that a wrap still counts forward.
class ElapsedClock {
 public:
  double read();
  // Starts again from zero at the next reading (tests that replace the clock source).
  void restart();

 private:
  void start();

  std::mutex lock_;
  bool started_ = false;
  bool use_counter_ = false;
  uint64_t base_counter_ = 0;
  uint64_t frequency_ = 0;
  uint32_t base_milliseconds_ = 0;
  double last_ = 0.0;
};

// The process-wide clock behind GetElapsedTime.
ElapsedClock& ProcessClock();

}  // namespace platform::clock

// Seconds of the process-wide clock.
double GetElapsedTime();
