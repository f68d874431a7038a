/*
 * Refuses to create textures, render targets, depth surfaces and offscreen surfaces: each call
 * returns D3DERR_INVALIDCALL and leaves the caller's output pointer unwritten. SetTexture relies
 * on this when it accepts nothing but null.
 */
#include "platform/gfx/gl_device.h"
#include "platform/gfx/gl_texture_binding.h"

namespace platform::gfx {

HRESULT GlDevice::CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, D3DFORMAT, D3DPOOL,
                                IDirect3DTexture9**, void*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::CreateCubeTexture(uint32_t, uint32_t, uint32_t, D3DFORMAT, D3DPOOL,
                                    IDirect3DCubeTexture9**, void*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::CreateRenderTarget(uint32_t, uint32_t, D3DFORMAT, D3DMULTISAMPLE_TYPE, uint32_t,
                                     int32_t, IDirect3DSurface9**, void*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::CreateDepthStencilSurface(uint32_t, uint32_t, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                            uint32_t, int32_t, IDirect3DSurface9**, void*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::CreateOffscreenPlainSurface(uint32_t, uint32_t, D3DFORMAT, D3DPOOL,
                                              IDirect3DSurface9**, void*) {
  return D3DERR_INVALIDCALL;
}

// Reports that no texture can be sampled. The view is left unfilled, so a caller must not read it
// after false.
bool PrepareTextureForSampling(GlDevice*, IDirect3DBaseTexture9*, GlTextureView*) {
  return false;
}

}  // namespace platform::gfx
