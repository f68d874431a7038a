#pragma once
// The Direct3D-9-shaped device: one rendering context on one window, its swap chain and the
// state it draws with. All calls belong to the thread that created the device (the one that owns
// its OpenGL context); calls from another thread fail with D3DERR_INVALIDCALL.
#include "platform/gfx/d3d9_states.h"
#include "platform/gfx/d3d9_types.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/unknown.h"
#include "platform/win/types.h"

class IDirect3DBaseTexture9;
struct RGNDATA;

class IDirect3DDevice9Ex : public IUnknown {
 public:
  // D3D_OK; D3DERR_DEVICELOST while the device cannot be reset; D3DERR_DEVICENOTRESET when it
  // can and must be.
  virtual HRESULT TestCooperativeLevel() = 0;
  // Rebuilds the swap chain from `params` (values chosen by the device are written back) and
  // puts every state back to its default. Fails with D3DERR_INVALIDCALL while the caller still
  // holds a surface of the old swap chain.
  virtual HRESULT ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Clears `rects` (all of it when count is 0), always within the viewport.
  virtual HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color,
                        float z, uint32_t stencil) = 0;
  virtual HRESULT PresentEx(const platform::win::RECT* sourceRect,
                            const platform::win::RECT* destRect, HWND overrideWindow,
                            const RGNDATA* dirtyRegion, uint32_t flags) = 0;

  virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) = 0;
  // Every state is stored and read back exactly; an unknown state, sampler or type fails with
  // D3DERR_INVALIDCALL. Float states carry the float's bits.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
  virtual HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) = 0;
  virtual HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type,
                                  uint32_t* value) = 0;
  virtual HRESULT SetFVF(uint32_t fvf) = 0;
  virtual HRESULT GetFVF(uint32_t* fvf) = 0;
  virtual HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount,
                                  const void* vertices, uint32_t stride) = 0;

  virtual HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) = 0;
  virtual HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
  virtual HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) = 0;
  virtual uint32_t GetAvailableTextureMem() = 0;
  // Dialogs drawn over the device need a lockable back buffer without multisampling.
  virtual HRESULT SetDialogBoxMode(int32_t enable) = 0;
};
