#pragma once
// What a vertex holds and where: a flexible vertex format or a declaration, both turned into one
// list of elements (stream, offset, type, usage) that the draw binds to attribute locations.
#include <array>
#include <cstdint>
#include <span>

#include "platform/gfx/d3d9/d3d9_types.h"

namespace platform::gfx {

struct VertexElement {
  uint8_t stream = 0;
  uint16_t offset = 0;
  uint8_t type = D3DDECLTYPE_FLOAT3;  // D3DDECLTYPE
  uint8_t usage = D3DDECLUSAGE_POSITION;
  uint8_t usageIndex = 0;
};

struct VertexInput {
  static constexpr uint32_t kMaxElements = 24;
  static constexpr uint32_t kStreams = 16;

  bool valid = false;
  bool pretransformed = false;  // XYZRHW / POSITIONT: x, y in pixels, z depth, reciprocal w
  uint32_t elementCount = 0;
  std::array<VertexElement, kMaxElements> elements{};
  // Bytes of each stream a vertex reaches into (the end of its last element).
  std::array<uint32_t, kStreams> streamExtent{};
  // Bit s set when an element reads stream s.
  uint32_t usedStreams = 0;

  std::span<const VertexElement> used() const { return {elements.data(), elementCount}; }
  const VertexElement* Find(uint8_t usage, uint8_t usageIndex) const;
};

// `valid` false for formats with unknown bits, no position or more than eight coordinate sets.
VertexInput DescribeFvf(uint32_t fvf);
// `count` elements without the end marker. `valid` false for unknown types or usages, streams
// out of range, or more elements than the device keeps.
VertexInput DescribeDeclaration(std::span<const D3DVERTEXELEMENT9> elements);
// The declaration an FVF stands for, end marker included; false for an invalid FVF.
bool FvfDeclaration(uint32_t fvf, std::array<D3DVERTEXELEMENT9, VertexInput::kMaxElements + 1>*
                                      elements,
                    uint32_t* count);
// Bytes one vertex of `fvf` takes; 0 for an invalid format.
uint32_t FvfStride(uint32_t fvf);

// How a declaration type reaches OpenGL.
struct DeclTypeInfo {
  int components = 0;  // 0: not a type the device knows
  uint32_t size = 0;   // bytes
  unsigned glType = 0;
  bool normalized = false;
  bool bgra = false;  // D3DCOLOR: bytes blue, green, red, alpha
};
// By type; unknown types are all zero. Draws read it for every element they bind.
inline constexpr uint32_t kDeclTypes = D3DDECLTYPE_FLOAT16_4 + 1;
extern const std::array<DeclTypeInfo, kDeclTypes> kDeclTypeInfo;
inline DeclTypeInfo DescribeDeclType(uint8_t type) { return type < kDeclTypes ? kDeclTypeInfo[type] : DeclTypeInfo{}; }

}  // namespace platform::gfx
