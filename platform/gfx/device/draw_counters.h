#pragma once
// What the device sends to OpenGL, counted for the benchmarks and tests that weigh a frame. Off
// until a record is installed; while off, a draw pays one load and test of a pointer.
#include <time.h>

#include <array>
#include <cstdint>

namespace platform::gfx {

struct DrawCounters {
  uint64_t draws = 0;
  uint64_t clears = 0;
  // A stage's texture differs from the one the previous draw sampled there.
  uint64_t textureChanges = 0;
  uint64_t programChanges = 0;
  // Groups of pipeline state (blend, depth, stencil, masks, viewport and the rest) the state cache issued.
  uint64_t stateChanges = 0;
  // Inside the device's draws, clears and surface copies: checks, state, uploads and GL calls.
  // The wall time holds whatever the driver does or waits for there; the thread's processor time
  // leaves out a software renderer's rasterising on its own threads.
  uint64_t deviceNanoseconds = 0;
  uint64_t deviceThreadNanoseconds = 0;
  // Inside Present: the swap, where a software renderer rasterises the frame.
  uint64_t presentNanoseconds = 0;
  // Scopes that read the thread's processor clock, each twice: where that clock is a system call
  // (microseconds on some virtual machines), the readings weigh on the frame they measure.
  uint64_t threadClockScopes = 0;
  // Off, the device's scopes read only the monotonic clock (tens of nanoseconds a reading) and
  // leave the thread's processor time uncounted.
  bool readThreadClock = true;

  std::array<uint32_t, 8> lastTextures{};  // the GL names the last draw sampled, per stage
};

namespace draw_counting {
inline DrawCounters* g_active = nullptr;
}

// Counting goes into `counters` until another record (or null) is installed.
inline void CountDrawsInto(DrawCounters* counters) { draw_counting::g_active = counters; }
inline DrawCounters* ActiveDrawCounters() { return draw_counting::g_active; }

// A monotonic clock in nanoseconds (<chrono> does not build where narrow text is code page 932).
inline uint64_t ClockNanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}
inline uint64_t MonotonicNanoseconds() { return ClockNanoseconds(CLOCK_MONOTONIC); }
inline uint64_t ThreadNanoseconds() { return ClockNanoseconds(CLOCK_THREAD_CPUTIME_ID); }

// Adds the wall time of its scope to the active record's `field`, and with `threadField` the
// thread's processor time; nothing, not even the clock, when off.
class CountedDeviceTime {
 public:
  explicit CountedDeviceTime(uint64_t DrawCounters::*field, uint64_t DrawCounters::*threadField = nullptr)
      : counters_(draw_counting::g_active), field_(field), threadField_(threadField) {
    if (counters_ == nullptr) return;
    start_ = MonotonicNanoseconds();
    if (!counters_->readThreadClock) threadField_ = nullptr;
    if (threadField_ == nullptr) return;
    ++counters_->threadClockScopes;
    threadStart_ = ThreadNanoseconds();
  }
  ~CountedDeviceTime() {
    if (counters_ == nullptr) return;
    counters_->*field_ += MonotonicNanoseconds() - start_;
    if (threadField_ != nullptr) counters_->*threadField_ += ThreadNanoseconds() - threadStart_;
  }
  CountedDeviceTime(const CountedDeviceTime&) = delete;
  CountedDeviceTime& operator=(const CountedDeviceTime&) = delete;

 private:
  DrawCounters* counters_;
  uint64_t DrawCounters::*field_;
  uint64_t DrawCounters::*threadField_;
  uint64_t start_ = 0;
  uint64_t threadStart_ = 0;
};

}  // namespace platform::gfx
