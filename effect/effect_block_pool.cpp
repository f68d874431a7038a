#include "effect/effect_block_pool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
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
// Up to 128 bytes a class every 16 bytes; above, eight classes to each doubling, a block at most
// an eighth larger than asked. Sizes that close share their blocks, so that a kind of particle
// and its near-sized kin need the most of them live at once, not each kind's own most: their
// mix shifts as effects come and go (plain billboards and streaking ones, 432 and 448 bytes).
constexpr std::size_t kSmallClasses = 128 / kGrain;
constexpr std::size_t kClassesPerDoubling = 8;
// Carved blocks follow their heap block's link to the next, at the alignment the heap gives.
constexpr std::size_t kSlabHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCarved = false;
#else
constexpr bool kCarved = true;
#endif

constinit bool g_closed = false;  // the program is ending

// The size of the blocks of `size`'s class.
constexpr std::size_t RoundedSize(std::size_t size) {
  if (size <= 128) return size == 0 ? kGrain : (size + kGrain - 1) / kGrain * kGrain;
  const std::size_t doubling = std::bit_ceil(size);
  const std::size_t step = doubling / (2 * kClassesPerDoubling);
  return (size + step - 1) / step * step;
}

constexpr std::size_t ClassOf(std::size_t rounded) {
  if (rounded <= 128) return rounded / kGrain - 1;
  const std::size_t doubling = std::bit_ceil(rounded);
  const std::size_t step = doubling / (2 * kClassesPerDoubling);
  const std::size_t doublingsAbove128 = static_cast<std::size_t>(std::countr_zero(doubling)) - 8;
  return kSmallClasses + doublingsAbove128 * kClassesPerDoubling + (rounded - doubling / 2) / step - 1;
}

constexpr std::size_t ClassSize(std::size_t c) {
  if (c < kSmallClasses) return (c + 1) * kGrain;
  const std::size_t doubling = std::size_t{256} << ((c - kSmallClasses) / kClassesPerDoubling);
  return doubling / 2 + ((c - kSmallClasses) % kClassesPerDoubling + 1) * doubling / (2 * kClassesPerDoubling);
}

// The process's pool. Where blocks are their own heap blocks, the kept ones go back to the heap
// at exit, and blocks given back later go straight there. Carved blocks cannot go back one by one,
// so that pool lives as long as the process.
struct closing_pool_t final : effect_block_pool_t {
  closing_pool_t() : effect_block_pool_t(false) {}
  ~closing_pool_t() { g_closed = true; }
};

effect_block_pool_t& Pool() {
  if constexpr (kCarved) {
    static effect_block_pool_t* const pool = new effect_block_pool_t(true);
    return *pool;
  } else {
    static closing_pool_t pool;
    return pool;
  }
}

bool Kept(std::size_t size) { return size <= effect_block_pool_t::kLargestKept && !g_closed; }

}  // namespace

static_assert(ClassOf(effect_block_pool_t::kLargestKept) + 1 == 8 + 5 * 8);

effect_block_pool_t::effect_block_pool_t(bool carved) : carved_(carved) {}

effect_block_pool_t::~effect_block_pool_t() {
  for (std::size_t c = 0; c < kSizeClasses; ++c) {
    const std::size_t rounded = ClassSize(c);
    for (void* block : free_[c]) {
      EFFECT_UNPOISON(block, rounded);
      if (!carved_) ::operator delete(block);
    }
  }
  while (slabs_ != nullptr) {
    void* next = *static_cast<void**>(slabs_);
    ::operator delete(slabs_);
    slabs_ = next;
  }
}

// A new high of the class: besides the block asked for, a quarter more are kept at once, and the
// list gets room for every block of the class, so that a population creeping upwards stops
// asking the heap after a few steps instead of at each new high, and giving back never does.
void* effect_block_pool_t::Grow(std::size_t c, std::size_t rounded) {
  const std::size_t extra = (made_[c] + 1) / 4;
  std::vector<void*>& free = free_[c];
  std::byte* carved = nullptr;
  void* block = nullptr;
  if (carved_) {
    carved = static_cast<std::byte*>(::operator new(kSlabHeader + (1 + extra) * rounded));
    *reinterpret_cast<void**>(carved) = slabs_;
    slabs_ = carved;
    carved += kSlabHeader;
    block = carved;
  } else {
    block = ::operator new(rounded);
  }
  ++made_[c];
  try {
    const std::size_t room = made_[c] + extra;
    if (free.capacity() < room) free.reserve(std::max(room, 2 * free.capacity()));
    for (std::size_t i = 1; i <= extra; ++i) {
      void* spare = carved_ ? carved + i * rounded : ::operator new(rounded);
      free.push_back(spare);
      ++made_[c];
      ++kept_;
      EFFECT_POISON(spare, rounded);
    }
  } catch (const std::bad_alloc&) {
    // Fewer spares (carved ones that found no room on the list stay unused); the block asked for
    // is there.
  }
  return block;
}

void* effect_block_pool_t::Allocate(std::size_t size) {
  if (size > kLargestKept) return ::operator new(size);
  const std::size_t rounded = RoundedSize(size);
  const std::size_t c = ClassOf(rounded);
  std::vector<void*>& free = free_[c];
  if (free.empty()) return Grow(c, rounded);
  void* block = free.back();
  free.pop_back();
  --kept_;
  EFFECT_UNPOISON(block, rounded);
  return block;
}

void effect_block_pool_t::Free(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (size > kLargestKept) {
    ::operator delete(block);
    return;
  }
  const std::size_t rounded = RoundedSize(size);
  std::vector<void*>& free = free_[ClassOf(rounded)];
  try {
    free.push_back(block);
  } catch (const std::bad_alloc&) {
    // A carved block cannot go back to the heap alone: it stays unused.
    if (!carved_) ::operator delete(block);
    return;
  }
  ++kept_;
  EFFECT_POISON(block, rounded);
}

void* AllocateEffectBlock(std::size_t size) {
  if (!Kept(size)) return ::operator new(size);
  return Pool().Allocate(size);
}

void FreeEffectBlock(void* block, std::size_t size) noexcept {
  if (!Kept(size)) {
    ::operator delete(block);
    return;
  }
  Pool().Free(block, size);
}

std::size_t KeptEffectBlocks() { return g_closed ? 0 : Pool().Kept(); }

}  // namespace efEffect
