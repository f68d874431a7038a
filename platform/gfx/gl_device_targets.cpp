/*
 * Hands out the back buffer and depth surface and describes the current target for clears, draws
 * and viewport checks. Targets cannot be replaced: both setters are refused.
 */
#include "platform/gfx/gl_device.h"

namespace platform::gfx {

HRESULT GlDevice::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  constexpr uint32_t kRenderTargets = 4;
  if (index >= kRenderTargets) return D3DERR_INVALIDCALL;
  // Slots 1 to 3 are valid but empty, hence a different error from 4 and up.
  if (index != 0) return D3DERR_NOTFOUND;
  // The caller receives its own reference and must release it.
  targets_->backBuffer->AddRef();
  *surface = targets_->backBuffer.get();
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!targets_->depthSurface) return D3DERR_NOTFOUND;
  targets_->depthSurface->AddRef();
  *surface = targets_->depthSurface.get();
  return D3D_OK;
}

HRESULT GlDevice::SetRenderTarget(uint32_t, IDirect3DSurface9*) { return D3DERR_INVALIDCALL; }

HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9*) { return D3DERR_INVALIDCALL; }

// Read from the swap chain on each call, so a caller should fetch it again rather than keep it
// once the swap chain changes.
GlDevice::TargetView GlDevice::CurrentTarget() {
  return TargetView{swapChain_->framebuffer(), swapChain_->width(), swapChain_->height(),
                    swapChain_->depth()};
}

}  // namespace platform::gfx
