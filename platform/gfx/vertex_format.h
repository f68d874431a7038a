#pragma once
// Where each element of a flexible-vertex-format vertex lies, in Direct3D's fixed order:
// position, (blend weights), normal, point size, diffuse, specular, texture coordinates.
#include <array>
#include <cstdint>

namespace platform::gfx {

struct VertexLayout {
  static constexpr int kAbsent = -1;

  bool valid = false;
  bool pretransformed = false;  // XYZRHW: x, y in pixels, z depth, reciprocal w
  uint32_t size = 0;            // bytes per vertex
  int positionOffset = kAbsent;
  int positionComponents = 0;  // 3 (x, y, z) or 4 (x, y, z, rhw)
  int normalOffset = kAbsent;
  int pointSizeOffset = kAbsent;
  int diffuseOffset = kAbsent;  // D3DCOLOR
  int specularOffset = kAbsent;
  int textureCount = 0;
  std::array<int, 8> textureOffsets{};
  std::array<int, 8> textureComponents{};
};

// A layout with `valid` false for formats without a plain position or with unknown bits.
VertexLayout DescribeFvf(uint32_t fvf);

}  // namespace platform::gfx
