#include "effect/effect_block_pool.h"

#include <algorithm>
#include <array>
#include <bit>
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
// Up to 128 bytes a class every 16 bytes; above, eight classes to each doubling, a block at most
// an eighth larger than asked. Sizes that close share their blocks, so that a kind of particle
// and its near-sized kin need the most of them live at once, not each kind's own most: their
// mix shifts as effects come and go (plain billboards and streaking ones, 432 and 448 bytes).
constexpr std::size_t kSmallClasses = 128 / kGrain;
constexpr std::size_t kClassesPerDoubling = 8;
constexpr std::size_t kSizeClasses = kSmallClasses + 5 * kClassesPerDoubling;  // doublings up to 4096

constinit bool g_closed = false;  // the program is ending

// Blocks too large to keep, and every block once the program is ending, go straight to the heap.
bool Kept(std::size_t size) { return size <= kLargestKept && !g_closed; }

// The size of the blocks of `size`'s class.
std::size_t RoundedSize(std::size_t size) {
  if (size <= 128) return size == 0 ? kGrain : (size + kGrain - 1) / kGrain * kGrain;
  const std::size_t doubling = std::bit_ceil(size);
  const std::size_t step = doubling / (2 * kClassesPerDoubling);
  return (size + step - 1) / step * step;
}

std::size_t ClassOf(std::size_t rounded) {
  if (rounded <= 128) return rounded / kGrain - 1;
  const std::size_t doubling = std::bit_ceil(rounded);
  const std::size_t step = doubling / (2 * kClassesPerDoubling);
  const std::size_t doublingsAbove128 = static_cast<std::size_t>(std::countr_zero(doubling)) - 8;
  return kSmallClasses + doublingsAbove128 * kClassesPerDoubling + (rounded - doubling / 2) / step - 1;
}

std::size_t ClassSize(std::size_t c) {
  if (c < kSmallClasses) return (c + 1) * kGrain;
  const std::size_t doubling = std::size_t{256} << ((c - kSmallClasses) / kClassesPerDoubling);
  return doubling / 2 + ((c - kSmallClasses) % kClassesPerDoubling + 1) * doubling / (2 * kClassesPerDoubling);
}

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
      const std::size_t rounded = ClassSize(c);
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
  if (!Kept(size)) return ::operator new(size);
  const std::size_t rounded = RoundedSize(size);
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
  if (!Kept(size)) {
    ::operator delete(block);
    return;
  }
  const std::size_t rounded = RoundedSize(size);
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
