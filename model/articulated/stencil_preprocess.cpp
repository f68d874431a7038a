/*
 * Gives figures successive stencil references and clears the stencil only when the references run
 * out. PrepareFigure sets the stencil states, moves the reference on and, for the first figure or
 * after the last value, calls ClearStencil. SetClearRect bounds that clear, and its rectangle
 * stays in force until it is set again.
 */
#include "model/articulated/stencil_preprocess.h"

#include <algorithm>
#include <cstdint>

#include "device/graphics/application/d3d_application.h"
#include "vlib/math/rounding.h"

namespace articulated {

int StencilReferenceMask(D3DFORMAT depth_stencil_format) {
  switch (depth_stencil_format) {
    case D3DFMT_D24S8: return 255;
    case D3DFMT_D24X4S4: return 15;
    default: return 1;
  }
}

namespace detail {

// Edges are widened in 64 bits, so that adding 2 near the int32 limits cannot wrap. On a back
// buffer 1280 wide, x0 = 1.7 gives 1 - 2 = -1, kept at 0, and x1 = 1279.5 gives 1281, kept at
// 1280.
void CRenderPreprocess3D::SetClearRect(float x0, float y0, float x1, float y1) {
  const D3DPRESENT_PARAMETERS* present = g_D3DApplication ? &g_D3DApplication->present : nullptr;
  const int64_t width = present ? present->BackBufferWidth : 0;
  const int64_t height = present ? present->BackBufferHeight : 0;
  auto widened = [](float edge, int64_t by) { return int64_t{velkor::truncate_to_int32(edge)} + by; };
  clearRect_.left = static_cast<int32_t>(std::max<int64_t>(widened(x0, -2), 0));
  clearRect_.top = static_cast<int32_t>(std::max<int64_t>(widened(y0, -2), 0));
  clearRect_.right = static_cast<int32_t>(std::clamp<int64_t>(widened(x1, 2), INT32_MIN, width));
  clearRect_.bottom = static_cast<int32_t>(std::clamp<int64_t>(widened(y1, 2), INT32_MIN, height));
  clearRectValid_ = true;
}

void CRenderPreprocess3D::PrepareFigure() {
  IDirect3DDevice9Ex* device = Device();
  if (!device) return;
  device->SetRenderState(D3DRS_STENCILENABLE, 1);
  device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  // The device may have been made again with another depth-stencil format since the last
  // preprocess, so the mask is taken from the format in force.
  const int mask = StencilReferenceMask(g_D3DApplication ? g_D3DApplication->present.AutoDepthStencilFormat
                                                         : D3DFMT_UNKNOWN);
  if (started_) {
    // The mask makes the wrap show as 0: with mask 255, 255 + 1 gives 0 and falls through to the
    // clear; with mask 1 every figure clears.
    reference_ = (reference_ + 1) & mask;
    if (reference_ != 0) {
      device->SetRenderState(D3DRS_STENCILREF, static_cast<uint32_t>(reference_));
      return;
    }
  }
  started_ = true;
  reference_ = 1;
  device->SetRenderState(D3DRS_STENCILREF, 1);
  ClearStencil();
}

void CRenderPreprocess3D::ClearStencil() {
  IDirect3DDevice9Ex* device = Device();
  if (clearRectValid_) {
    const D3DRECT rect{clearRect_.left, clearRect_.top, clearRect_.right, clearRect_.bottom};
    // A refused rectangle falls through to a clear of the whole target, since old references must
    // not survive a restart.
    if (SUCCEEDED(device->Clear(1, &rect, D3DCLEAR_STENCIL, 0, 1.0f, 0))) return;
  }
  device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

}  // namespace detail

}  // namespace articulated
