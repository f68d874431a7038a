#pragma once
// The device on an OpenGL 3.3 core context. Its calls are spread over files by concern (named
// beside each group below); the drawing side keeps its state in a FixedFunctionDevice, the
// resource side its surfaces and framebuffers in RenderTargets.
#include "platform/win/sdl_headers.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/device/display_modes.h"
#include "platform/gfx/fixed_function/fixed_function_device.h"
#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/state/gl_state.h"
#include "platform/gfx/resources/gl_surface.h"
#include "platform/gfx/device/presentation.h"
#include "platform/gfx/resources/render_targets.h"
#include "platform/gfx/resources/surface_ref.h"
#include "platform/gfx/device/swap_chain.h"

namespace platform::gfx {

class GlDevice final : public IDirect3DDevice9Ex {
 public:
  // `parent` is kept alive by the device.
  static HRESULT Create(IDirect3D9Ex* parent, const AdapterModes& adapter, HWND focusWindow,
                        D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode,
                        IDirect3DDevice9Ex** device);

  // Life, reset and presentation: gl_device.cpp.
  HRESULT TestCooperativeLevel() override;
  HRESULT ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode) override;
  HRESULT PresentEx(const platform::win::RECT* sourceRect, const platform::win::RECT* destRect,
                    HWND overrideWindow, const RGNDATA* dirtyRegion, uint32_t flags) override;
  HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) override;
  uint32_t GetAvailableTextureMem() override;
  HRESULT SetDialogBoxMode(int32_t enable) override;
  HRESULT SetCursorProperties(uint32_t hotX, uint32_t hotY, IDirect3DSurface9* image) override;
  void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
  int32_t ShowCursor(int32_t show) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDirect3D(IDirect3D9Ex** direct3d) override;

  // Scenes, clears and draws: gl_device_draw.cpp.
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                uint32_t stencil) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex,
                        uint32_t primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex,
                               uint32_t minVertexIndex, uint32_t vertexCount, uint32_t startIndex,
                               uint32_t primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                          uint32_t stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex,
                                 uint32_t vertexCount, uint32_t primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                 uint32_t stride) override;

  // Fixed-function state: gl_device_state.cpp and gl_device_render_states.cpp.
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
  HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
  HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) override;
  HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                               uint32_t value) override;
  HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                               uint32_t* value) override;
  HRESULT SetScissorRect(const platform::win::RECT* rect) override;
  HRESULT GetScissorRect(platform::win::RECT* rect) override;
  HRESULT SetClipPlane(uint32_t index, const float* plane) override;
  HRESULT GetClipPlane(uint32_t index, float* plane) override;
  HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) override;
  HRESULT GetLight(uint32_t index, D3DLIGHT9* light) override;
  HRESULT LightEnable(uint32_t index, int32_t enable) override;
  HRESULT GetLightEnable(uint32_t index, int32_t* enable) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture) override;

  // Vertex input: gl_device_input.cpp.
  HRESULT SetFVF(uint32_t fvf) override;
  HRESULT GetFVF(uint32_t* fvf) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                          uint32_t stride) override;
  HRESULT GetStreamSource(uint32_t stream, IDirect3DVertexBuffer9** buffer, uint32_t* offset,
                          uint32_t* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;
  HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, void* sharedHandle) override;
  HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, void* sharedHandle) override;

  // Textures and surfaces: gl_device_resources.cpp.
  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                        void* sharedHandle) override;
  HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                            D3DPOOL pool, IDirect3DCubeTexture9** texture,
                            void* sharedHandle) override;
  HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                             D3DMULTISAMPLE_TYPE multiSample, uint32_t multiSampleQuality,
                             int32_t lockable, IDirect3DSurface9** surface,
                             void* sharedHandle) override;
  HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                    D3DMULTISAMPLE_TYPE multiSample, uint32_t multiSampleQuality,
                                    int32_t discard, IDirect3DSurface9** surface,
                                    void* sharedHandle) override;
  HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DSurface9** surface,
                                      void* sharedHandle) override;

  // Copies between resources: gl_device_copies.cpp.
  HRESULT UpdateSurface(IDirect3DSurface9* source, const platform::win::RECT* sourceRect,
                        IDirect3DSurface9* dest, const platform::win::POINT* destPoint) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const platform::win::RECT* sourceRect,
                      IDirect3DSurface9* dest, const platform::win::RECT* destRect,
                      D3DTEXTUREFILTERTYPE filter) override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const platform::win::RECT* rect,
                    D3DCOLOR color) override;

  // Render targets: gl_device_targets.cpp.
  HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;

  // What draws and clears render into now: the framebuffer of render target 0 with the
  // depth-stencil surface, its size and the depth format (null without one). Context current.
  struct TargetView {
    GLuint framebuffer = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    const FormatInfo* depth = nullptr;
  };
  TargetView CurrentTarget();

  const GlApi& gl() const { return context_->gl(); }
  // False off the owning thread.
  bool MakeCurrent() { return context_->MakeCurrent(); }
  GlStateCache& stateCache() { return *cache_; }

  // For the swap-chain surfaces: rows of the back buffer in its memory layout.
  HRESULT ReadBackBuffer(const platform::win::RECT& rect, uint8_t* pixels);
  HRESULT WriteBackBuffer(const platform::win::RECT& rect, const uint8_t* pixels);

 private:
  GlDevice(IDirect3D9Ex* parent, const AdapterModes& adapter, std::unique_ptr<GlContext> context);
  ~GlDevice() override;

  HRESULT BuildSwapChain(const ResolvedPresentation& presentation);
  // Puts every fixed-function state back to Direct3D's default and the viewport over the
  // current render target (gl_device_state.cpp); called after creation, reset and by
  // SetRenderTarget for the viewport part.
  void ResetStates();
  void ResetViewport(uint32_t width, uint32_t height);
  bool SwapChainHeldElsewhere();
  static int WatchWindow(void* self, SDL_Event* event);
  static bool Represent(void* self);

  ComPtr<IDirect3D9Ex> parent_;
  AdapterModes adapter_;
  std::unique_ptr<GlContext> context_;
  std::unique_ptr<GlStateCache> cache_;
  std::unique_ptr<SwapChain> swapChain_;
  D3DPRESENT_PARAMETERS present_{};
  HWND focusWindow_ = nullptr;
  uint32_t windowId_ = 0;
  uint32_t textureMemory_ = 0;

  // The drawing side: states, transforms, lights, textures bound, vertex input, programs.
  std::unique_ptr<FixedFunctionDevice> pipeline_;
  // The resource side: the swap chain's surfaces, the render targets bound, framebuffers.
  std::unique_ptr<RenderTargets> targets_;

  // Render target 0 and the depth-stencil surface as resolved when either was last set: every
  // draw reads them, and a bound surface cannot change what it designates while it stays bound.
  SurfaceRef colorRef_;
  SurfaceRef depthRef_;
  void ResolveTargets();

  D3DVIEWPORT9 viewport_{};
  bool inScene_ = false;
  std::optional<platform::win::RECT> lastSource_;  // the rectangles of the last Present
  std::optional<platform::win::RECT> lastDest_;

  // A full-screen device loses its display while its window is minimised (SDL hands the
  // desktop its own mode back); it is lost until the window returns and then waits for a reset
  // that sets the mode again. The window events arrive on whichever thread pumps them.
  std::atomic<bool> fullscreen_{false};
  std::atomic<bool> minimized_{false};
  std::atomic<bool> displayLost_{false};
  bool resetFailed_ = false;

  // --- drawing side ---
  // Everything the four draw calls share once their arguments are checked (gl_device_draw.cpp).
  HRESULT SubmitDraw(const struct DrawCall& call);
  friend FixedFunctionDevice* DrawingSide(IDirect3DDevice9Ex* device);
  // --- drawing side ---
};

}  // namespace platform::gfx
