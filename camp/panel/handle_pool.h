#pragma once
// A pool for the small shared handles a panel hands out on every cursor step: once a handle and
// every weak reference to it are gone, its block serves the next one.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace velkor::camp {

// Blocks of the one size a handle takes, kept for the next handle instead of going back to the
// heap. Handles keep the pool alive through their allocator.
class token_pool_t {
 public:
  ~token_pool_t() {
    for (void* block : free_) ::operator delete(block);
  }
  void* take(size_t bytes) {
    if (bytes == size_ && !free_.empty()) {
      void* block = free_.back();
      free_.pop_back();
      return block;
    }
    if (size_ == 0) size_ = bytes;
    return ::operator new(bytes);
  }
  void give(void* block, size_t bytes) {
    if (bytes != size_) return ::operator delete(block);
    free_.push_back(block);
  }

 private:
  size_t size_ = 0;
  std::vector<void*> free_;
};

template <class T>
struct token_allocator_t {
  using value_type = T;
  std::shared_ptr<void> keep;
  token_pool_t* pool = nullptr;

  token_allocator_t(std::shared_ptr<void> keep_pool, token_pool_t* pool_object)
      : keep(std::move(keep_pool)), pool(pool_object) {}
  template <class U>
  token_allocator_t(const token_allocator_t<U>& other) : keep(other.keep), pool(other.pool) {}

  T* allocate(size_t n) { return static_cast<T*>(pool->take(n * sizeof(T))); }
  void deallocate(T* block, size_t n) { pool->give(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const token_allocator_t<U>& other) const {
    return pool == other.pool;
  }
};

}  // namespace velkor::camp
