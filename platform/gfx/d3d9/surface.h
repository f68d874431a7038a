#pragma once
// A two-dimensional image of the device: a back buffer, a render target, a depth-stencil buffer,
// an offscreen plain surface or one level (or cube face) of a texture.
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/win/types.h"

class IDirect3DSurface9 : public IUnknown {
 public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // `rect` null locks the whole surface. Rows are top to bottom, pixels in the surface format's
  // memory layout (for block-compressed formats a row is one row of 4x4 blocks). D3DLOCK_READONLY
  // keeps the surface as it was at unlock.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const platform::win::RECT* rect,
                           uint32_t flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};
