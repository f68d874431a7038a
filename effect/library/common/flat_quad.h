#pragma once
// A quad lying flat on the ground: a world quad facing up, turned about the vertical by its
// rotation, handed to its layer's manager with its texture.
#include <cstdint>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/library/spawners/particle_making.h"

namespace efEffect {

// Null when the manager refuses it.
inline CPrimitive* SpawnFlatQuad(const D3DXVECTOR3& position, float halfSize, uint32_t colour, float rotation,
                                 int layer, double lifetime, const char* texture) {
  return RegisterWithTexture(std::make_unique<CPrimitive>(WholeTextureDesc(position, halfSize, halfSize, colour, rotation),
                                                          layer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime),
                             texture);
}

}  // namespace efEffect
