#pragma once
// The most heap a stretch of code held at once, for tests that a reader's memory is bounded by
// what its input holds. Measured through AddressSanitizer's allocation hooks, so only in a
// sanitized build; elsewhere `measured()` is false. Allocations of every thread count.
#include <cstddef>

namespace test_support {

class HeapPeak {
 public:
  HeapPeak();
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  bool measured() const;
  // The highest heap in use since construction, less what was in use at construction.
  std::size_t bytes() const;

 private:
  long long start_;
};

}  // namespace test_support
