/*
 * Wraps std::thread so that a failed start gives null instead of an exception, and adds the sleep,
 * clock and processor count that workers use. A Thread joins its routine at the latest in its
 * destructor, since destroying a joinable std::thread would end the program.
 */
#include "platform/sync/thread.h"

#include <sched.h>

#include <algorithm>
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

uint32_t ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask respects limits set on the process, which the hardware count may not; the
  // fallback can report 0, hence the floor of 1.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<uint32_t>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace platform::sync
