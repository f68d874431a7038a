#pragma once
// A standard allocator over the effect block pool, for the small lists effects and particles
// fill as they start: the heap is asked only while the busiest moment so far is being passed.
#include <cstddef>

#include "effect/effect_block_pool.h"

template <class T>
struct effect_block_allocator_t {
  using value_type = T;
  effect_block_allocator_t() = default;
  template <class U>
  effect_block_allocator_t(const effect_block_allocator_t<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(efEffect::AllocateEffectBlock(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { efEffect::FreeEffectBlock(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const effect_block_allocator_t<U>&) const noexcept {
    return true;
  }
};
