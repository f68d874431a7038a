#pragma once
// Threads started with a routine and one argument, as the game starts its worker threads, and
// the pauses those workers take.
#include <cstdint>
#include <memory>
#include <thread>

namespace platform::sync {

class Thread {
 public:
  using Routine = void (*)(uint32_t argument);

  // Null when the system cannot start another thread.
  static std::unique_ptr<Thread> Start(Routine routine, uint32_t argument);
  // Waits for the routine to end.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits for the routine to end; later calls return at once.
  void Join();

 private:
  Thread() = default;
  std::thread thread_;
};

// Gives up the processor for at least `milliseconds`; 0 only lets other threads run.
void SleepThread(uint32_t milliseconds);

// A steady count of microseconds from an unspecified start, for bounding busy waits.
uint64_t SteadyMicroseconds();

// The processors the calling thread may run on, at least 1.
uint32_t ProcessorsAvailable();

// One step of a busy wait: tells the processor the thread spins, without giving it up.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace platform::sync
