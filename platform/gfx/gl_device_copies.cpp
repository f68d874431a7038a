/*
 * Refuses the device's copy, stretch and fill calls: each one returns D3DERR_INVALIDCALL. The
 * parameters are unnamed and go unread, so the surfaces and textures passed in stay as they were
 * and a caller learns of the refusal from the result alone.
 */
#include "platform/gfx/gl_device.h"

namespace platform::gfx {

HRESULT GlDevice::UpdateSurface(IDirect3DSurface9*, const platform::win::RECT*,
                                IDirect3DSurface9*, const platform::win::POINT*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::StretchRect(IDirect3DSurface9*, const platform::win::RECT*, IDirect3DSurface9*,
                              const platform::win::RECT*, D3DTEXTUREFILTERTYPE) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::ColorFill(IDirect3DSurface9*, const platform::win::RECT*, D3DCOLOR) {
  return D3DERR_INVALIDCALL;
}

}  // namespace platform::gfx
