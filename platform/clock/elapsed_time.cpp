/*
 * Measures seconds from the first read after a restart, by the performance counter or, at
 * frequency 0, by milliseconds. Restarting only clears the state; the next read takes the new base
 * under the same lock.
 */
#include "platform/clock/elapsed_time.h"

#include "platform/clock/clock.h"

namespace platform::clock {

// Takes no lock itself: read() calls it with the lock held.
void ElapsedClock::start() {
  started_ = true;
  use_counter_ = false;
  frequency_ = PerformanceFrequency();
  if (frequency_ > 0) {
    base_counter_ = PerformanceCounter();
    use_counter_ = true;
  }
  base_milliseconds_ = TickCount();
}

void ElapsedClock::restart() {
  std::lock_guard<std::mutex> guard(lock_);
  started_ = false;
  last_ = 0.0;
}

double ElapsedClock::read() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!started_) start();
  double t;
  if (use_counter_) {
    const uint64_t now = PerformanceCounter();
    // A counter below its base (a source replaced by a test) reads as no time at all.
    t = now >= base_counter_ ? double(now - base_counter_) / double(frequency_) : 0.0;
  } else {
    // Unsigned subtraction survives one wrap: base 4294967290 and now 10 give 16.
    const uint32_t elapsed_ms = TickCount() - base_milliseconds_;
    t = double(elapsed_ms) * 0.001;
  }
  // Keeps the result from running backwards until a restart.
  if (t > last_) last_ = t;
  return last_;
}

ElapsedClock& ProcessClock() {
  static ElapsedClock clock;
  return clock;
}

}  // namespace platform::clock

double GetElapsedTime() { return platform::clock::ProcessClock().read(); }
