#pragma once
// Recycled memory for effects and particles. A block given back is kept on the free list of its
// size class (sizes within about an eighth of each other) and handed to the next effect or
// particle of that class, so that a steady stream of them stops asking the heap once the busiest
// moment has passed; a class that needs more blocks than ever takes a quarter more at once, so
// that a slowly rising peak asks only now and then. Blocks are carved from one heap block a new
// high, except under the address sanitizer, where each block is its own heap block so that a
// leaked effect stays visible to the leak checker and a kept block is poisoned until it is handed
// out again. Main thread only, as the effect list.
#include <array>
#include <cstddef>
#include <vector>

namespace efEffect {

void* AllocateEffectBlock(std::size_t size);
void FreeEffectBlock(void* block, std::size_t size) noexcept;

// Blocks kept for reuse.
std::size_t KeptEffectBlocks();

// The pool behind the functions above; its own instances serve tests of either way of growing.
class effect_block_pool_t {
 public:
  static constexpr std::size_t kLargestKept = 4096;  // larger blocks go straight back to the heap

  explicit effect_block_pool_t(bool carved);
  // Gives the kept blocks back to the heap; carved blocks must all have come back by then.
  ~effect_block_pool_t();
  effect_block_pool_t(const effect_block_pool_t&) = delete;
  effect_block_pool_t& operator=(const effect_block_pool_t&) = delete;

  void* Allocate(std::size_t size);
  void Free(void* block, std::size_t size) noexcept;
  std::size_t Kept() const { return kept_; }

 private:
  static constexpr std::size_t kSizeClasses = 8 + 5 * 8;

  void* Grow(std::size_t sizeClass, std::size_t rounded);

  bool carved_;
  std::array<std::vector<void*>, kSizeClasses> free_;
  std::array<std::size_t, kSizeClasses> made_{};  // blocks of each class taken from the heap
  std::size_t kept_ = 0;
  void* slabs_ = nullptr;  // the carved heap blocks, each starting with the address of the next
};

}  // namespace efEffect
