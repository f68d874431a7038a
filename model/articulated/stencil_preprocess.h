#pragma once
// The render preprocess of figures drawn in the 3D scene: each figure gets a stencil reference
// of its own, so that its parts are depth-tested as one silhouette. The references run from 1
// to what the stencil holds; then the stencil is cleared and they start again.
#include "model/articulated/render_preprocess.h"

namespace articulated {

namespace detail {

class CRenderPreprocess3D : public CRenderPreprocess {
 public:
  using CRenderPreprocess::CRenderPreprocess;

  // Where the next restart clears the stencil: the rectangle (x0, y0)-(x1, y1) widened by
  // 2 pixels and kept on the screen.
  void SetClearRect(float x0, float y0, float x1, float y1);

  void PrepareFigure() override;

  int StencilReference() const { return reference_; }

 private:
  void ClearStencil();

  platform::win::RECT clearRect_{};
  bool clearRectValid_ = false;
  bool started_ = false;
  int reference_ = 0;
};

}  // namespace detail

// The preprocess the battle puppets draw with.
class CExternalTransformRenderPreprocess3D : public detail::CRenderPreprocess3D {
 public:
  using CRenderPreprocess3D::CRenderPreprocess3D;
};

// 255 for D24S8, 15 for D24X4S4, 1 for any other depth-stencil format.
int StencilReferenceMask(D3DFORMAT depth_stencil_format);

}  // namespace articulated
