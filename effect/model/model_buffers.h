#pragma once
// The device buffers of a generated mesh: vertices of position, colour and one texture
// coordinate pair, and 16-bit indices of a triangle list.
#include <cstddef>
#include <cstdint>

#include "effect/effect_block_pool.h"
#include "effect/model/device_buffer.h"
#include "platform/gfx/d3d9/d3d9_types.h"

namespace efEffect {

struct SModelVertex {
  float x, y, z;
  uint32_t colour;  // ARGB
  float u, v;
};
static_assert(sizeof(SModelVertex) == 24);

inline constexpr uint32_t kModelVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(kModelVertexFormat == 0x142);

struct SModelBuffers {
  // One per generated mesh, and the meshes come and go with their effects.
  static void* operator new(std::size_t size) { return AllocateEffectBlock(size); }
  static void operator delete(void* block, std::size_t size) noexcept { FreeEffectBlock(block, size); }

  // Each buffer keeps its contents up to the smaller of its old and new counts; a count of 0
  // releases it. False when a buffer cannot be made or filled; the buffers done before stay.
  bool Resize(uint32_t vertexCount, uint32_t indexCount);

  int32_t primitiveType = D3DPT_TRIANGLELIST;
  CBasicVertexBuffer vertices{kModelVertexFormat, sizeof(SModelVertex)};
  CBasicIndexBuffer indices{D3DFMT_INDEX16, sizeof(uint16_t)};
};

}  // namespace efEffect
