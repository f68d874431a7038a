#pragma once
// The device on an OpenGL 3.3 core context. Its calls are spread over files by concern:
// gl_device.cpp (life, reset, presentation), gl_device_draw.cpp (clears and draws),
// gl_device_state.cpp (viewport, transforms, vertex format, textures), gl_device_render_states.cpp
// (render and sampler states).
#include <SDL.h>

#include <array>
#include <atomic>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/direct3d.h"
#include "platform/gfx/display_modes.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_samplers.h"
#include "platform/gfx/gl_state.h"
#include "platform/gfx/gl_surface.h"
#include "platform/gfx/presentation.h"
#include "platform/gfx/render_state_table.h"
#include "platform/gfx/shader_cache.h"
#include "platform/gfx/swap_chain.h"

namespace platform::gfx {

class GlDevice final : public IDirect3DDevice9Ex {
 public:
  // `parent` is kept alive by the device.
  static HRESULT Create(IDirect3D9Ex* parent, const AdapterModes& adapter, HWND focusWindow,
                        D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode,
                        IDirect3DDevice9Ex** device);

  HRESULT TestCooperativeLevel() override;
  HRESULT ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                uint32_t stencil) override;
  HRESULT PresentEx(const platform::win::RECT* sourceRect, const platform::win::RECT* destRect,
                    HWND overrideWindow, const RGNDATA* dirtyRegion, uint32_t flags) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
  HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
  HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) override;
  HRESULT SetFVF(uint32_t fvf) override;
  HRESULT GetFVF(uint32_t* fvf) override;
  HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                          uint32_t stride) override;
  HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) override;
  uint32_t GetAvailableTextureMem() override;
  HRESULT SetDialogBoxMode(int32_t enable) override;

  // For the swap-chain surfaces: rows of the back buffer in its memory layout.
  HRESULT ReadBackBuffer(const platform::win::RECT& rect, uint8_t* pixels);
  HRESULT WriteBackBuffer(const platform::win::RECT& rect, const uint8_t* pixels);

 private:
  GlDevice(IDirect3D9Ex* parent, const AdapterModes& adapter, std::unique_ptr<GlContext> context);
  ~GlDevice() override;

  HRESULT BuildSwapChain(const ResolvedPresentation& presentation);
  void ResetStates();
  bool SwapChainHeldElsewhere();
  D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE type);
  // The state every draw and clear starts from: framebuffer, viewport, depth and culling.
  PipelineState BaseState() const;
  // What the render states make of blending, colour writes and the scissor test for a draw.
  void AddDrawStates(PipelineState* state) const;
  static int WatchWindow(void* self, SDL_Event* event);

  ComPtr<IDirect3D9Ex> parent_;
  AdapterModes adapter_;
  std::unique_ptr<GlContext> context_;
  std::unique_ptr<GlStateCache> cache_;
  std::unique_ptr<ShaderCache> shaders_;
  std::unique_ptr<GlSamplers> samplers_;
  std::unique_ptr<SwapChain> swapChain_;
  ComPtr<GlSurface> backBuffer_;
  ComPtr<GlSurface> depthSurface_;
  GLuint vertexArray_ = 0;
  GLuint vertexBuffer_ = 0;
  D3DPRESENT_PARAMETERS present_{};
  HWND focusWindow_ = nullptr;
  uint32_t windowId_ = 0;
  uint32_t textureMemory_ = 0;

  D3DVIEWPORT9 viewport_{};
  D3DMATRIX view_{};
  D3DMATRIX projection_{};
  std::array<D3DMATRIX, 8> textureTransforms_{};
  std::array<D3DMATRIX, 256> world_{};
  uint32_t fvf_ = 0;
  bool inScene_ = false;
  DeviceStates states_;

  // A full-screen device loses its display while its window is minimised (SDL hands the
  // desktop its own mode back); it is lost until the window returns and then waits for a reset
  // that sets the mode again. The window events arrive on whichever thread pumps them.
  std::atomic<bool> fullscreen_{false};
  std::atomic<bool> minimized_{false};
  std::atomic<bool> displayLost_{false};
  bool resetFailed_ = false;
};

}  // namespace platform::gfx
