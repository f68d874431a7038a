#include "platform/sync/thread.h"

#include <chrono>
#include <new>
#include <system_error>

namespace platform::sync {

std::unique_ptr<Thread> Thread::Start(Routine routine, uint32_t argument) {
  std::unique_ptr<Thread> thread(new (std::nothrow) Thread());
  if (!thread || !routine) return nullptr;
  try {
    thread->thread_ = std::thread(routine, argument);
  } catch (const std::system_error&) {
    return nullptr;
  }
  return thread;
}

Thread::~Thread() { Join(); }

void Thread::Join() {
  if (thread_.joinable()) thread_.join();
}

void SleepThread(uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

uint64_t SteadyMicroseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

}  // namespace platform::sync
