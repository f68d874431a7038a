/*
 * Converts between FVF codes and vertex declarations, and measures declarations. A declaration is
 * an array closed by an element whose Stream is 0xFF, and the other walks over a caller's
 * declaration rest on D3DXGetDeclLength to find that end. The way back from a declaration to an
 * FVF gathers bits element by element, expands the result into a declaration again and accepts it
 * only if the two lists agree. The gathering can therefore ignore offsets and element order,
 * because the comparison settles them.
 */
#include <array>
#include <cstring>

#include "platform/gfx/mesh/d3dx_mesh.h"
#include "platform/gfx/resources/vertex_format.h"

namespace gfx_mesh {
namespace {

bool IsEnd(const D3DVERTEXELEMENT9& element) { return element.Stream == 0xFF; }

bool SameElement(const D3DVERTEXELEMENT9& a, const D3DVERTEXELEMENT9& b) {
  return a.Stream == b.Stream && a.Offset == b.Offset && a.Type == b.Type && a.Method == b.Method &&
         a.Usage == b.Usage && a.UsageIndex == b.UsageIndex;
}

// The FVF bits an element would stand for, or false when no FVF holds it.
bool FvfBitsOf(const D3DVERTEXELEMENT9& element, int* blendWeights, uint32_t* fvf) {
  switch (element.Usage) {
    case D3DDECLUSAGE_POSITION:
      return element.Type == D3DDECLTYPE_FLOAT3 && element.UsageIndex == 0;
    case D3DDECLUSAGE_POSITIONT:
      *fvf |= D3DFVF_XYZRHW;
      return element.UsageIndex == 0;
    // The number of blend floats follows from the type: FLOAT3 gives 3, and a blend index element
    // after it raises that to 4, which selects D3DFVF_XYZB4.
    case D3DDECLUSAGE_BLENDWEIGHT:
      *blendWeights = element.Type - D3DDECLTYPE_FLOAT1 + 1;
      return element.Type <= D3DDECLTYPE_FLOAT4;
    case D3DDECLUSAGE_BLENDINDICES:
      ++*blendWeights;
      *fvf |=
          element.Type == D3DDECLTYPE_UBYTE4 ? D3DFVF_LASTBETA_UBYTE4 : D3DFVF_LASTBETA_D3DCOLOR;
      return true;
    case D3DDECLUSAGE_NORMAL:
      *fvf |= D3DFVF_NORMAL;
      return true;
    case D3DDECLUSAGE_PSIZE:
      *fvf |= D3DFVF_PSIZE;
      return true;
    case D3DDECLUSAGE_COLOR:
      *fvf |= element.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR;
      return element.UsageIndex <= 1;
    case D3DDECLUSAGE_TEXCOORD: {
      if (element.UsageIndex >= 8 || element.Type > D3DDECLTYPE_FLOAT4) return false;
      // Indexed by type, which the check above holds to FLOAT1..FLOAT4. Each set has two format
      // bits starting at bit 16, so a FLOAT3 in set 1 puts D3DFVF_TEXTUREFORMAT3 at bit 18.
      static constexpr uint32_t kFormats[] = {D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2,
                                              D3DFVF_TEXTUREFORMAT3, D3DFVF_TEXTUREFORMAT4};
      *fvf |= kFormats[element.Type] << (element.UsageIndex * 2 + 16);
      const uint32_t sets = (*fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
      // The set count is the highest index plus one, in whatever order the sets come. Sets 0 and 2
      // alone give 3.
      if (element.UsageIndex + 1u > sets)
        *fvf =
            (*fvf & ~D3DFVF_TEXCOUNT_MASK) | ((element.UsageIndex + 1u) << D3DFVF_TEXCOUNT_SHIFT);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace
}  // namespace gfx_mesh

// Stops at MAXD3DDECLLENGTH when no end marker turns up, so an unterminated list is not walked
// forever.
uint32_t D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration) {
  if (!declaration) return 0;
  uint32_t length = 0;
  while (length < MAXD3DDECLLENGTH && !gfx_mesh::IsEnd(declaration[length])) ++length;
  return length;
}

uint32_t D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, uint32_t stream) {
  uint32_t size = 0;
  const uint32_t length = D3DXGetDeclLength(declaration);
  for (uint32_t i = 0; i < length; ++i) {
    if (declaration[i].Stream != stream) continue;
    // The size is the furthest end of an element, not a sum, so gaps count: a 4-byte colour at
    // offset 12 gives 16 even if nothing fills the bytes before it.
    const uint32_t end =
        declaration[i].Offset + platform::gfx::DescribeDeclType(declaration[i].Type).size;
    if (end > size) size = end;
  }
  return size;
}

HRESULT D3DXDeclaratorFromFVF(uint32_t fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
  if (!declaration) return D3DERR_INVALIDCALL;
  // Expanded into a local array first, so a refused FVF leaves the caller's declaration untouched.
  std::array<D3DVERTEXELEMENT9, platform::gfx::VertexInput::kMaxElements + 1> elements;
  uint32_t count = 0;
  if (!platform::gfx::FvfDeclaration(fvf, &elements, &count)) return D3DERR_INVALIDCALL;
  // `count` may or may not hold the end marker: copy up to it and end the list ourselves.
  uint32_t i = 0;
  for (; i < count && !gfx_mesh::IsEnd(elements[i]); ++i) declaration[i] = elements[i];
  declaration[i] = D3DDECL_END();
  return D3D_OK;
}

HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, uint32_t* fvf) {
  if (!declaration || !fvf) return D3DERR_INVALIDCALL;
  const uint32_t length = D3DXGetDeclLength(declaration);
  uint32_t candidate = 0;
  int blendWeights = 0;
  bool position = false;
  for (uint32_t i = 0; i < length; ++i) {
    if (declaration[i].Usage == D3DDECLUSAGE_POSITION) position = true;
    if (!gfx_mesh::FvfBitsOf(declaration[i], &blendWeights, &candidate)) return D3DERR_INVALIDCALL;
  }
  if (position) {
    static constexpr uint32_t kPositions[] = {D3DFVF_XYZ,   D3DFVF_XYZB1, D3DFVF_XYZB2,
                                              D3DFVF_XYZB3, D3DFVF_XYZB4, D3DFVF_XYZB5};
    // Keeps the index inside kPositions: FLOAT4 weights plus one index element make 5, but a
    // repeated index element would go beyond.
    if (blendWeights > 5) return D3DERR_INVALIDCALL;
    candidate |= kPositions[blendWeights];
  }
  // Only a declaration laid out exactly as its FVF would be has that FVF.
  D3DVERTEXELEMENT9 expected[MAX_FVF_DECL_SIZE];
  if (FAILED(D3DXDeclaratorFromFVF(candidate, expected)) || D3DXGetDeclLength(expected) != length)
    return D3DERR_INVALIDCALL;
  for (uint32_t i = 0; i < length; ++i)
    if (!gfx_mesh::SameElement(expected[i], declaration[i])) return D3DERR_INVALIDCALL;
  *fvf = candidate;
  return D3D_OK;
}
