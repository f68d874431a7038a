#pragma once
// Taking a lock that other threads hold only for moments.
#include "platform/sync/recursive_lock.h"
#include "platform/sync/thread.h"

namespace platform::sync {

// Takes `lock`, trying for a few microseconds without sleeping first: a lock held for a moment by
// a thread on another processor is had sooner so than by sleeping until that thread wakes this one.
inline void LockSoon(RecursiveLock& lock) {
  for (int tries = 0; tries < 256; ++tries) {
    if (lock.try_lock()) return;
    SpinPause();
  }
  lock.lock();
}

}  // namespace platform::sync
