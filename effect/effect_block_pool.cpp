#include "effect/effect_block_pool.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define EFFECT_POISON(block, size) __asan_poison_memory_region((block), (size))
#define EFFECT_UNPOISON(block, size) __asan_unpoison_memory_region((block), (size))
#else
#define EFFECT_POISON(block, size) ((void)(block), (void)(size))
#define EFFECT_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace efEffect {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestKept = 4096;  // larger blocks go straight back to the heap
constexpr std::size_t kSizeClasses = kLargestKept / kGrain;

constinit bool g_closed = false;  // the program is ending

// The kept blocks by size class. Their addresses live here rather than inside the blocks, which
// stay poisoned while kept, so that leak checkers still see them as reachable.
struct free_lists_t {
  std::array<std::vector<void*>, kSizeClasses> blocks;
  std::array<std::size_t, kSizeClasses> made{};  // blocks of each class taken from the heap
  std::size_t kept = 0;

  // Gives every kept block back to the heap at exit.
  ~free_lists_t() {
    g_closed = true;
    for (std::size_t c = 0; c < kSizeClasses; ++c) {
      const std::size_t rounded = (c + 1) * kGrain;
      for (void* block : blocks[c]) {
        EFFECT_UNPOISON(block, rounded);
        ::operator delete(block);
      }
    }
  }
};

free_lists_t& Lists() {
  static free_lists_t lists;
  return lists;
}

std::size_t RoundedSize(std::size_t size) { return size == 0 ? kGrain : (size + kGrain - 1) / kGrain * kGrain; }

// Blocks too large to keep, and every block once the program is ending, go straight to the heap.
bool Kept(std::size_t rounded) { return rounded <= kLargestKept && !g_closed; }

std::size_t ClassOf(std::size_t rounded) { return rounded / kGrain - 1; }

// A new high of the class: besides the block asked for, an eighth more are kept at once, and the
// list gets room for every block of the class, so that a population creeping upwards stops
// asking the heap after a few steps instead of at each new high, and giving back never does.
void* Grow(free_lists_t& lists, std::size_t c, std::size_t rounded) {
  void* block = ::operator new(rounded);
  ++lists.made[c];
  std::vector<void*>& free = lists.blocks[c];
  try {
    const std::size_t extra = lists.made[c] / 8;
    const std::size_t room = lists.made[c] + extra;
    if (free.capacity() < room) free.reserve(std::max(room, 2 * free.capacity()));
    for (std::size_t i = 0; i < extra; ++i) {
      void* spare = ::operator new(rounded);
      ++lists.made[c];
      free.push_back(spare);
      ++lists.kept;
      EFFECT_POISON(spare, rounded);
    }
  } catch (const std::bad_alloc&) {
    // Fewer spares; the block asked for is there.
  }
  return block;
}

}  // namespace

void* AllocateEffectBlock(std::size_t size) {
  const std::size_t rounded = RoundedSize(size);
  if (!Kept(rounded)) return ::operator new(rounded);
  free_lists_t& lists = Lists();
  const std::size_t c = ClassOf(rounded);
  std::vector<void*>& free = lists.blocks[c];
  if (free.empty()) return Grow(lists, c, rounded);
  void* block = free.back();
  free.pop_back();
  --lists.kept;
  EFFECT_UNPOISON(block, rounded);
  return block;
}

void FreeEffectBlock(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  const std::size_t rounded = RoundedSize(size);
  if (!Kept(rounded)) {
    ::operator delete(block);
    return;
  }
  free_lists_t& lists = Lists();
  std::vector<void*>& free = lists.blocks[ClassOf(rounded)];
  try {
    free.push_back(block);
  } catch (const std::bad_alloc&) {
    ::operator delete(block);
    return;
  }
  ++lists.kept;
  EFFECT_POISON(block, rounded);
}

std::size_t KeptEffectBlocks() { return g_closed ? 0 : Lists().kept; }

}  // namespace efEffect
