/*
 * Measures how far the heap rises above its level at the construction of a HeapPeak, using a
 * sanitizer's malloc and free hooks. The hooks keep one running total and one peak for all
 * threads.
 */
#include "tests/support/heap_peak.h"

#include <atomic>
#include <mutex>

// Present only when a sanitizer's run-time is linked in.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));

namespace test_support {
namespace {

std::atomic<long long> inUse{0};
std::atomic<long long> highest{0};
bool hooked = false;

void OnMalloc(const volatile void*, std::size_t size) {
  // fetch_add returns the total before the addition, so the size is added again to get the new
  // one.
  const long long now = inUse.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
  long long seen = highest.load();
  // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
  // has recorded one at least as high.
  while (now > seen && !highest.compare_exchange_weak(seen, now)) {
  }
}

void OnFree(const volatile void* block) {
  if (block) inUse.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)));
}

void HookOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Weak symbols are null when no sanitizer is linked, so both are tested before the call.
    hooked = __sanitizer_install_malloc_and_free_hooks != nullptr && __sanitizer_get_allocated_size != nullptr &&
             __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  });
}

}  // namespace

HeapPeak::HeapPeak() {
  HookOnce();
  start_ = inUse.load();
  // Restarts the shared peak, so measurements must not overlap.
  highest.store(start_);
}

bool HeapPeak::measured() const { return hooked; }

std::size_t HeapPeak::bytes() const {
  const long long peak = highest.load() - start_;
  return peak > 0 ? static_cast<std::size_t>(peak) : 0;
}

}  // namespace test_support
