#pragma once
// The counted textures and models an effect holds.
#include <cstddef>
#include <vector>

#include "effect/effect_block_pool.h"

class D3DObject;
class D3DTexture;

// The lists' storage comes from the effect block pool: nearly every effect holds a texture or
// two, and the heap would otherwise be asked for every effect started.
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

struct SEffectResources {
  std::vector<D3DTexture*, effect_block_allocator_t<D3DTexture*>> textures;  // one reference each
  std::vector<D3DObject*, effect_block_allocator_t<D3DObject*>> models;      // one reference each
};

// Drops every reference and empties both lists.
void ReleaseEffectResources(SEffectResources& resources);
// The same, and gives the lists' storage back.
void DestroyEffectResources(SEffectResources& resources);
