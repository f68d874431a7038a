#include <cstdint>

#include "platform/gfx/gl_device.h"

namespace platform::gfx {

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
  const uint64_t right = uint64_t{viewport->X} + viewport->Width;
  const uint64_t bottom = uint64_t{viewport->Y} + viewport->Height;
  if (right > swapChain_->width() || bottom > swapChain_->height()) return D3DERR_INVALIDCALL;
  if (!(viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f &&
        viewport->MaxZ <= 1.0f)) {
    return D3DERR_INVALIDCALL;
  }
  viewport_ = *viewport;
  return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

// Null for transform types the device does not hold.
D3DMATRIX* GlDevice::TransformSlot(D3DTRANSFORMSTATETYPE type) {
  if (type == D3DTS_VIEW) return &view_;
  if (type == D3DTS_PROJECTION) return &projection_;
  if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
    return &textureTransforms_[type - D3DTS_TEXTURE0];
  if (type >= D3DTS_WORLD && type < D3DTS_WORLD + world_.size()) return &world_[type - D3DTS_WORLD];
  return nullptr;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

HRESULT GlDevice::SetFVF(uint32_t fvf) {
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT GlDevice::GetFVF(uint32_t* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = fvf_;
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) {
  constexpr uint32_t kStages = 8;
  // No texture object exists on this device yet, so only clearing a stage can be asked.
  if (stage >= kStages || texture) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

}  // namespace platform::gfx
