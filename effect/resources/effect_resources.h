#pragma once
// The counted textures and models an effect holds.
#include <vector>

#include "effect/effect_block_allocator.h"

class D3DObject;
class D3DTexture;

// The lists' storage comes from the effect block pool: nearly every effect holds a texture or
// two, and the heap would otherwise be asked for every effect started.
struct SEffectResources {
  std::vector<D3DTexture*, effect_block_allocator_t<D3DTexture*>> textures;  // one reference each
  std::vector<D3DObject*, effect_block_allocator_t<D3DObject*>> models;      // one reference each
};

// Drops every reference and empties both lists.
void ReleaseEffectResources(SEffectResources& resources);
// The same, and gives the lists' storage back.
void DestroyEffectResources(SEffectResources& resources);
