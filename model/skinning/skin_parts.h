#pragma once
// A large skin cut into runs of its vertices, each run a skin of its own over the same bones and
// weights, so that several workers can write one container's vertices at once. A run sums each
// of its vertices bone by bone as the whole skin does, so what it writes is the same to the bit.
#include <cstdint>
#include <vector>

#include "platform/gfx/mesh/d3dx_skin_info.h"

class SkinParts {
 public:
  // A part holds about this many vertices; a skin of fewer than two parts' worth is not cut.
  static constexpr uint32_t kVerticesPerPart = 2048;

  // The parts of `skin`; none when it is too small to cut or a part cannot be made.
  static SkinParts Cut(ID3DXSkinInfo* skin);

  // Still what `skin` holds: the same vertices, bones, influence counts and vertex layout.
  bool Fits(ID3DXSkinInfo* skin) const;
  uint32_t size() const { return static_cast<uint32_t>(parts_.size()); }
  // Skins part `part` of whole vertex buffers of the skin's layout.
  HRESULT Apply(uint32_t part, const D3DXMATRIX* palette, const void* source, void* destination) const;

 private:
  struct Part {
    uint32_t first = 0;
    ComPtr<ID3DXSkinInfo> skin;
  };
  std::vector<Part> parts_;
  uint32_t vertices_ = 0;
  uint32_t stride_ = 0;
  std::vector<uint32_t> influences_;
  D3DVERTEXELEMENT9 declaration_[MAX_FVF_DECL_SIZE] = {};
};
