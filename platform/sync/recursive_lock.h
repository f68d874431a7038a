#pragma once
// A lock that its owning thread may take again, as the game's critical sections are.
#include <mutex>

namespace platform::sync {

using RecursiveLock = std::recursive_mutex;
using LockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace platform::sync
