/*
 * Turns a flexible-vertex-format code into byte offsets by walking the elements in their fixed
 * order and adding up their sizes. Position, normal and texture coordinates count in 4-byte
 * floats; point size and the two colours take 4 bytes each. For example, XYZ with a normal and one
 * two-float texture set gives offsets 0, 12 and 24 and a size of 32.
 */
#include "platform/gfx/vertex_format.h"

#include "platform/gfx/d3d9_types.h"

namespace platform::gfx {
namespace {

constexpr uint32_t kKnownBits = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE |
                                D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK |
                                0xFFFF0000;  // texture coordinate sizes

// The two size bits of texture set `index`: 0 two floats, 1 three, 2 four, 3 one.
int TextureComponents(uint32_t fvf, int index) {
  // Set 1 reads bits 18 and 19; if they hold 1, the result is three floats.
  static constexpr int kComponents[4] = {2, 3, 4, 1};
  return kComponents[(fvf >> (16 + 2 * index)) & 3];
}

}  // namespace

VertexLayout DescribeFvf(uint32_t fvf) {
  VertexLayout layout;
  // Early returns leave `valid` false, though some fields may already be filled, so callers must
  // test it before using the offsets.
  if (fvf & ~kKnownBits) return layout;
  uint32_t offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      layout.positionComponents = 3;
      break;
    case D3DFVF_XYZRHW:
      layout.positionComponents = 4;
      layout.pretransformed = true;
      break;
    default:  // no position, or blend weights the device does not offer
      return layout;
  }
  layout.positionOffset = 0;
  offset += 4 * layout.positionComponents;
  if (fvf & D3DFVF_NORMAL) {
    if (layout.pretransformed) return layout;
    layout.normalOffset = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    layout.pointSizeOffset = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuseOffset = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.specularOffset = static_cast<int>(offset);
    offset += 4;
  }
  layout.textureCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // Eight is the length of the layout's arrays and the number of two-bit sizes that fit in the
  // upper 16 bits.
  if (layout.textureCount > 8) return layout;
  for (int i = 0; i < layout.textureCount; ++i) {
    layout.textureOffsets[i] = static_cast<int>(offset);
    layout.textureComponents[i] = TextureComponents(fvf, i);
    offset += 4 * static_cast<uint32_t>(layout.textureComponents[i]);
  }
  layout.size = offset;
  layout.valid = true;
  return layout;
}

}  // namespace platform::gfx
