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

}  // namespace platform::sync
