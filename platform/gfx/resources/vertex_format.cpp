/*
 * Turns a Direct3D vertex layout, given as a packed FVF code or as a declaration, into one
 * VertexInput. An FVF is first expanded into declaration elements, which then pass through the
 * same DescribeDeclaration as a caller's own, so both routes share one set of checks. Offsets,
 * stride and stream extents are all worked out from the sizes in kDeclTypeInfo. A layout that
 * cannot be used comes back as false, 0 or `valid` false.
 */
#include "platform/gfx/resources/vertex_format.h"

#include <GL/glcorearb.h>

#include <algorithm>

namespace platform::gfx {
namespace {

constexpr uint32_t kKnownBits = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE |
                                D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK |
                                D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR |
                                0xFFFF0000;  // texture coordinate sizes

// The two size bits of texture set `index`: 0 two floats, 1 three, 2 four, 3 one.
uint8_t TextureType(uint32_t fvf, uint32_t index) {
  static constexpr uint8_t kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                        D3DDECLTYPE_FLOAT1};
  // Set 0 uses bits 16-17 and set 1 bits 18-19. `index` must stay below 8: set 8 would shift a
  // 32-bit value by 32, which is undefined.
  return kTypes[(fvf >> (16 + 2 * index)) & 3];
}

// The gap between the two ranges leaves out the tessellation factor, and the upper end leaves out
// the sample usage.
bool KnownUsage(uint8_t usage) {
  return usage <= D3DDECLUSAGE_BINORMAL || (usage >= D3DDECLUSAGE_POSITIONT &&
                                            usage <= D3DDECLUSAGE_DEPTH);
}

}  // namespace

// The first match wins, since duplicates are not rejected on the way in. The pointer refers into
// this object's own array and dies with it.
const VertexElement* VertexInput::Find(uint8_t usage, uint8_t usageIndex) const {
  for (uint32_t i = 0; i < elementCount; ++i) {
    if (elements[i].usage == usage && elements[i].usageIndex == usageIndex) return &elements[i];
  }
  return nullptr;
}

// Types not assigned here keep zero components, which is how DescribeDeclaration recognises them
// as unsupported.
constexpr std::array<DeclTypeInfo, kDeclTypes> kDeclTypeInfo = [] {
  std::array<DeclTypeInfo, kDeclTypes> types{};
  types[D3DDECLTYPE_FLOAT1] = {1, 4, GL_FLOAT, false, false};
  types[D3DDECLTYPE_FLOAT2] = {2, 8, GL_FLOAT, false, false};
  types[D3DDECLTYPE_FLOAT3] = {3, 12, GL_FLOAT, false, false};
  types[D3DDECLTYPE_FLOAT4] = {4, 16, GL_FLOAT, false, false};
  types[D3DDECLTYPE_D3DCOLOR] = {4, 4, GL_UNSIGNED_BYTE, true, true};
  types[D3DDECLTYPE_UBYTE4] = {4, 4, GL_UNSIGNED_BYTE, false, false};
  types[D3DDECLTYPE_SHORT2] = {2, 4, GL_SHORT, false, false};
  types[D3DDECLTYPE_SHORT4] = {4, 8, GL_SHORT, false, false};
  types[D3DDECLTYPE_UBYTE4N] = {4, 4, GL_UNSIGNED_BYTE, true, false};
  types[D3DDECLTYPE_SHORT2N] = {2, 4, GL_SHORT, true, false};
  types[D3DDECLTYPE_SHORT4N] = {4, 8, GL_SHORT, true, false};
  types[D3DDECLTYPE_USHORT2N] = {2, 4, GL_UNSIGNED_SHORT, true, false};
  types[D3DDECLTYPE_USHORT4N] = {4, 8, GL_UNSIGNED_SHORT, true, false};
  types[D3DDECLTYPE_FLOAT16_2] = {2, 4, GL_HALF_FLOAT, false, false};
  types[D3DDECLTYPE_FLOAT16_4] = {4, 8, GL_HALF_FLOAT, false, false};
  return types;
}();

// Each element starts where the one before it ended, so the order of the add calls is the memory
// layout. At most 15 elements and the end marker are written, which fits the array. On failure
// `elements` may be partly filled while `count` is untouched.
bool FvfDeclaration(uint32_t fvf,
                    std::array<D3DVERTEXELEMENT9, VertexInput::kMaxElements + 1>* elements,
                    uint32_t* count) {
  if (fvf & ~kKnownBits) return false;
  uint32_t n = 0;
  uint16_t offset = 0;
  auto add = [&](uint8_t type, uint8_t usage, uint8_t index) {
    (*elements)[n++] = D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
    offset = static_cast<uint16_t>(offset + DescribeDeclType(type).size);
  };
  const uint32_t position = fvf & D3DFVF_POSITION_MASK;
  int betas = 0;  // floats after the position: blend weights, maybe indices last
  switch (position) {
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      // The blend formats are two apart, so XYZB3 gives 3. With LASTBETA_UBYTE4 that means two
      // weights at offset 12, indices at 20 and the next field at 24.
      betas = static_cast<int>((position - D3DFVF_XYZB1) / 2 + 1);
      break;
    default: return false;
  }
  if (betas > 0) {
    const bool lastIsIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
    const int weights = lastIsIndices ? betas - 1 : betas;
    if (weights > 0) {
      add(static_cast<uint8_t>(D3DDECLTYPE_FLOAT1 + std::min(weights, 4) - 1),
          D3DDECLUSAGE_BLENDWEIGHT, 0);
    }
    if (lastIsIndices) {
      add((fvf & D3DFVF_LASTBETA_D3DCOLOR) ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4,
          D3DDECLUSAGE_BLENDINDICES, 0);
    }
  } else if (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) {
    // A last-beta flag has nothing to reinterpret when the position carries no betas.
    return false;
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // Checked before the loop because TextureType has size bits for eight sets only.
  if (sets > 8) return false;
  for (uint32_t i = 0; i < sets; ++i) {
    add(TextureType(fvf, i), D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(i));
  }
  (*elements)[n] = D3DDECL_END();
  *count = n;
  return true;
}

uint32_t FvfStride(uint32_t fvf) {
  std::array<D3DVERTEXELEMENT9, VertexInput::kMaxElements + 1> elements;
  uint32_t count = 0;
  if (!FvfDeclaration(fvf, &elements, &count) || count == 0) return 0;
  // Elements are packed in ascending order, so the end of the last one is the stride: XYZRHW,
  // diffuse and one two-float set end at 20 + 8 = 28.
  const D3DVERTEXELEMENT9& last = elements[count - 1];
  return last.Offset + DescribeDeclType(last.Type).size;
}

VertexInput DescribeFvf(uint32_t fvf) {
  std::array<D3DVERTEXELEMENT9, VertexInput::kMaxElements + 1> elements;
  uint32_t count = 0;
  if (!FvfDeclaration(fvf, &elements, &count)) return VertexInput{};
  // `count` leaves out the end marker, whose stream number would fail the range check.
  return DescribeDeclaration({elements.data(), count});
}

VertexInput DescribeDeclaration(std::span<const D3DVERTEXELEMENT9> elements) {
  VertexInput input;
  if (elements.size() > VertexInput::kMaxElements) return input;
  bool position = false;
  for (const D3DVERTEXELEMENT9& e : elements) {
    const DeclTypeInfo type = DescribeDeclType(e.Type);
    // One bad element discards the whole result, whereas a missing position keeps the elements and
    // just leaves `valid` false.
    if (e.Stream >= VertexInput::kStreams || type.components == 0 || !KnownUsage(e.Usage) ||
        e.UsageIndex >= 16) {
      return VertexInput{};
    }
    if (e.Usage == D3DDECLUSAGE_POSITIONT && e.UsageIndex == 0) {
      input.pretransformed = true;
      position = true;
    }
    if (e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0) position = true;
    input.elements[input.elementCount++] =
        VertexElement{static_cast<uint8_t>(e.Stream), e.Offset, e.Type, e.Usage, e.UsageIndex};
    input.usedStreams |= 1u << e.Stream;
    uint32_t& extent = input.streamExtent[e.Stream];
    // Elements may come in any offset order, so the furthest end counts: a FLOAT3 at 0 and a
    // colour at 12 give 16.
    extent = std::max(extent, uint32_t{e.Offset} + type.size);
  }
  input.valid = position;
  return input;
}

}  // namespace platform::gfx
