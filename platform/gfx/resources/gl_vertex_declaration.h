#pragma once
// A vertex declaration of the device: the elements as given and what the draw makes of them.
#include <vector>

#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/resources/vertex_format.h"

namespace platform::gfx {

class GlVertexDeclaration final : public IDirect3DVertexDeclaration9 {
 public:
  // `elements` includes the end marker.
  GlVertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements, const VertexInput& input)
      : elements_(std::move(elements)), input_(input) {}

  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) override;
  const VertexInput& input() const { return input_; }

 private:
  ~GlVertexDeclaration() override = default;
  std::vector<D3DVERTEXELEMENT9> elements_;
  VertexInput input_;
};

}  // namespace platform::gfx
