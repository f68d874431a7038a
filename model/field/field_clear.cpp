/*
 * Clears the depth, stencil and colour of the current targets, asking the depth surface's format
 * whether there is a stencil part to clear.
 */
#include "model/field/field_clear.h"

#include "platform/gfx/d3d9/device.h"

bool DepthHasStencil(IDirect3DDevice9Ex* device) {
  ComPtr<IDirect3DSurface9> depth;
  if (FAILED(device->GetDepthStencilSurface(depth.put())) || !depth) return false;
  D3DSURFACE_DESC desc{};
  if (FAILED(depth->GetDesc(&desc))) return false;
  return desc.Format == D3DFMT_D15S1 || desc.Format == D3DFMT_D24S8 || desc.Format == D3DFMT_D24X4S4;
}

void ClearFieldTarget(IDirect3DDevice9Ex* device, bool colour_too, uint32_t colour) {
  uint32_t flags = D3DCLEAR_ZBUFFER;
  if (colour_too) flags |= D3DCLEAR_TARGET;
  // Direct3D fails the whole clear when stencil is requested without stencil bits.
  if (DepthHasStencil(device)) flags |= D3DCLEAR_STENCIL;
  device->Clear(0, nullptr, flags, colour, 1.0f, 0);
}
