/*
 * Holds the viewport, the transforms and their defaults, and answers the state calls around them.
 * Setters validate and then copy the caller's struct, so a refused call leaves the old value in
 * place. ResetStates puts everything back to its starting values and sizes the viewport from the
 * swap chain. The stage, scissor, clip plane, light and material calls are refused outright.
 */
#include <cstdint>

#include "platform/gfx/gl_device.h"

namespace platform::gfx {

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
  // Summed in 64 bits because X = 0xFFFFFFFF with Width = 2 would wrap to 1 and pass the check
  // against the target.
  const uint64_t right = uint64_t{viewport->X} + viewport->Width;
  const uint64_t bottom = uint64_t{viewport->Y} + viewport->Height;
  const TargetView target = CurrentTarget();
  if (right > target.width || bottom > target.height) return D3DERR_INVALIDCALL;
  // The negated form also rejects NaN. MinZ greater than MaxZ is accepted, which gives a reversed
  // depth range.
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

namespace {

// Null for transform types the device does not hold.
D3DMATRIX* TransformSlot(FixedFunctionDevice& pipeline, D3DTRANSFORMSTATETYPE type) {
  // Shared by SetTransform and GetTransform, so both accept the same types. Texture and world
  // matrices are indexed by distance from their first type: D3DTS_WORLD + 5 is world[5], and the
  // bound follows the array's size.
  if (type == D3DTS_VIEW) return &pipeline.view;
  if (type == D3DTS_PROJECTION) return &pipeline.projection;
  if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
    return &pipeline.textureTransforms[type - D3DTS_TEXTURE0];
  if (type >= D3DTS_WORLD && type < D3DTS_WORLD + pipeline.world.size())
    return &pipeline.world[type - D3DTS_WORLD];
  return nullptr;
}

constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

}  // namespace

// Reads the swap chain's size and present_, so both must be up to date before the call. An open
// scene is dropped, and the next BeginScene succeeds. The render states need to know about the
// automatic depth buffer because Direct3D enables depth testing by default only when there is one.
void GlDevice::ResetStates() {
  const TargetView target = CurrentTarget();
  ResetViewport(target.width, target.height);
  pipeline_->view = kIdentity;
  pipeline_->projection = kIdentity;
  pipeline_->textureTransforms.fill(kIdentity);
  pipeline_->world.fill(kIdentity);
  pipeline_->fvf = 0;
  inScene_ = false;
  pipeline_->states.Reset(present_.EnableAutoDepthStencil != 0);
}

// Covers the whole target with the full 0 to 1 depth range.
void GlDevice::ResetViewport(uint32_t width, uint32_t height) {
  viewport_ = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(*pipeline_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(*pipeline_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) {
  constexpr uint32_t kStages = 8;
  // No texture object exists on this device yet, so only clearing a stage can be asked.
  if (stage >= kStages || texture) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Reports null for any stage number, matching SetTexture, which binds nothing.
HRESULT GlDevice::GetTexture(uint32_t, IDirect3DBaseTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(uint32_t, D3DTEXTURESTAGESTATETYPE, uint32_t) {
  return D3DERR_INVALIDCALL;
}

HRESULT GlDevice::GetTextureStageState(uint32_t, D3DTEXTURESTAGESTATETYPE, uint32_t*) {
  return D3DERR_INVALIDCALL;
}

HRESULT GlDevice::SetScissorRect(const platform::win::RECT*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::GetScissorRect(platform::win::RECT*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::SetClipPlane(uint32_t, const float*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::GetClipPlane(uint32_t, float*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::SetLight(uint32_t, const D3DLIGHT9*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::GetLight(uint32_t, D3DLIGHT9*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::LightEnable(uint32_t, int32_t) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::GetLightEnable(uint32_t, int32_t*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::SetMaterial(const D3DMATERIAL9*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::GetMaterial(D3DMATERIAL9*) { return D3DERR_INVALIDCALL; }

}  // namespace platform::gfx
