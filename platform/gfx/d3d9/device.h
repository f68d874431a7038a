#pragma once
// The Direct3D-9-shaped device: one rendering context on one window, its swap chain and the
// state it draws with. All calls belong to the thread that created the device (the one that owns
// its OpenGL context); calls from another thread fail with D3DERR_INVALIDCALL.
#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/surface.h"
#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/win/types.h"

class IDirect3D9Ex;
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
  virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                       uint32_t value) = 0;
  virtual HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                       uint32_t* value) = 0;
  virtual HRESULT SetScissorRect(const platform::win::RECT* rect) = 0;
  virtual HRESULT GetScissorRect(platform::win::RECT* rect) = 0;
  // Plane 0 only is used; its coefficients are in world space as Direct3D keeps them for the
  // fixed-function pipeline.
  virtual HRESULT SetClipPlane(uint32_t index, const float* plane) = 0;
  virtual HRESULT GetClipPlane(uint32_t index, float* plane) = 0;

  // Fixed-function lighting: lights 0-7 take part when enabled.
  virtual HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) = 0;
  virtual HRESULT GetLight(uint32_t index, D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(uint32_t index, int32_t enable) = 0;
  virtual HRESULT GetLightEnable(uint32_t index, int32_t* enable) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;

  // Vertex input: a flexible vertex format or a declaration (setting one clears the other).
  virtual HRESULT SetFVF(uint32_t fvf) = 0;
  virtual HRESULT GetFVF(uint32_t* fvf) = 0;
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
  virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
  virtual HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer,
                                  uint32_t offset, uint32_t stride) = 0;
  virtual HRESULT GetStreamSource(uint32_t stream, IDirect3DVertexBuffer9** buffer,
                                  uint32_t* offset, uint32_t* stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indices) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer9** indices) = 0;

  // Textures on stages 0-7. A stage without texture samples opaque white, so a modulating stage
  // passes its other argument through.
  virtual HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture) = 0;

  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex,
                                uint32_t primitiveCount) = 0;
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex,
                                       uint32_t minVertexIndex, uint32_t vertexCount,
                                       uint32_t startIndex, uint32_t primitiveCount) = 0;
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount,
                                  const void* vertices, uint32_t stride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex,
                                         uint32_t vertexCount, uint32_t primitiveCount,
                                         const void* indices, D3DFORMAT indexFormat,
                                         const void* vertices, uint32_t stride) = 0;

  // Resources. `sharedHandle` must be null. D3DPOOL_MANAGED is refused as on a 9Ex device.
  virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                void* sharedHandle) = 0;
  virtual HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                    D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, void* sharedHandle) = 0;
  virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, void* sharedHandle) = 0;
  virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                                    void* sharedHandle) = 0;
  virtual HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                     D3DMULTISAMPLE_TYPE multiSample, uint32_t multiSampleQuality,
                                     int32_t lockable, IDirect3DSurface9** surface,
                                     void* sharedHandle) = 0;
  virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample,
                                            uint32_t multiSampleQuality, int32_t discard,
                                            IDirect3DSurface9** surface, void* sharedHandle) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DPOOL pool, IDirect3DSurface9** surface,
                                              void* sharedHandle) = 0;

  // Copies between resources, with Direct3D's rules on pools and formats.
  virtual HRESULT UpdateSurface(IDirect3DSurface9* source, const platform::win::RECT* sourceRect,
                                IDirect3DSurface9* dest, const platform::win::POINT* destPoint) = 0;
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) = 0;
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                      IDirect3DSurface9* dest) = 0;
  virtual HRESULT StretchRect(IDirect3DSurface9* source, const platform::win::RECT* sourceRect,
                              IDirect3DSurface9* dest, const platform::win::RECT* destRect,
                              D3DTEXTUREFILTERTYPE filter) = 0;
  virtual HRESULT ColorFill(IDirect3DSurface9* surface, const platform::win::RECT* rect,
                            D3DCOLOR color) = 0;

  // Render target 0 and the depth-stencil buffer drawn into. Setting a render target resets the
  // viewport (and the scissor rectangle) to its size.
  virtual HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;

  // The hardware cursor is not offered: these report failure so that the game draws its own.
  virtual HRESULT SetCursorProperties(uint32_t hotX, uint32_t hotY,
                                      IDirect3DSurface9* image) = 0;
  virtual void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;
  virtual int32_t ShowCursor(int32_t show) = 0;

  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
  virtual HRESULT GetDirect3D(IDirect3D9Ex** direct3d) = 0;

  virtual HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) = 0;
  virtual HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
  virtual HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) = 0;
  virtual uint32_t GetAvailableTextureMem() = 0;
  // Dialogs drawn over the device need a lockable back buffer without multisampling.
  virtual HRESULT SetDialogBoxMode(int32_t enable) = 0;
};
