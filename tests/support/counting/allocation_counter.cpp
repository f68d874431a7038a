/*
 * Replaces the program's operator new and delete so that each allocation raises a counter of the
 * calling thread. The throwing forms go straight to Allocate or AllocateAligned, and the nothrow
 * forms reach them through a try block. Deleting leaves the counter alone, so it counts calls and
 * not live blocks.
 */
#include "tests/support/counting/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so reading it inside operator new never allocates.
thread_local long allocationsOnThread = 0;

void* Allocate(std::size_t size) {
  // Counted before the attempt, so a request that fails counts too.
  ++allocationsOnThread;
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  ++allocationsOnThread;
  const auto align = static_cast<std::size_t>(alignment);
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at alignment 16
  // become 35 / 16 * 16 = 32. A size of 0 stays 0 and is replaced by one whole alignment unit
  // below.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return block;
  throw std::bad_alloc();
}

}  // namespace

namespace test_support {

long ThreadAllocations() { return allocationsOnThread; }

}  // namespace test_support

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The function is noexcept, so an escaping bad_alloc would end the program; it becomes the null
  // that nothrow callers test for.
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// Forwards to the single-object form, so the request is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}

// Every form of delete can use free, because blocks from malloc and from aligned_alloc are both
// released by it.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
