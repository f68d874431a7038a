#pragma once
// Heap allocations (operator new of every form) made on the calling thread, for tests and
// benchmarks that must show a path allocates nothing. Linking allocation_counter replaces the
// program's operator new and delete; malloc stays the C library's (and the sanitizers').
// Other threads (a driver's workers) are not counted.

namespace test_support {

// operator new calls made on this thread since it started.
long ThreadAllocations();

// The allocations of this thread between construction and count().
class AllocationCount {
 public:
  AllocationCount() : start_(ThreadAllocations()) {}
  long count() const { return ThreadAllocations() - start_; }

 private:
  long start_;
};

}  // namespace test_support
