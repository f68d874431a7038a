/*
 * Implements the Direct3D 9 device on an OpenGL context. Create resolves the presentation
 * parameters, applies the window mode, makes the context and builds the swap chain; ResetEx
 * repeats this on the same window and context. BuildSwapChain also replaces the surfaces handed to
 * the application and resets the drawing states. An event watch on the window records minimising
 * in flags, which TestCooperativeLevel and PresentEx turn into device-lost results until ResetEx
 * succeeds.
 */
#include "platform/gfx/gl_device.h"

#include <unistd.h>

#include <algorithm>

#include "platform/win/window_object.h"

namespace platform::gfx {
namespace {

// Textures live in memory the driver shares with the system, so the physical memory stands
// for the texture memory, in whole megabytes as Direct3D rounds it, within 32 bits.
uint32_t TextureMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it cannot determine, which the unsigned casts below would turn
  // into a huge size.
  if (pages <= 0 || pageSize <= 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  constexpr uint64_t kMegabyte = 1 << 20;
  // The cap is 4095 megabytes, the largest whole number of them that fits in 32 bits, so 16 GiB
  // reports 4293918720. Below it the division rounds down: 10500000 bytes become 10 megabytes,
  // 10485760.
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFF00000) / kMegabyte * kMegabyte);
}

D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, uint32_t usage, uint32_t width, uint32_t height) {
  return D3DSURFACE_DESC{
      format, D3DRTYPE_SURFACE, usage, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, width, height};
}

}  // namespace

HRESULT GlDevice::Create(IDirect3D9Ex* parent, const AdapterModes& adapter, HWND focusWindow,
                         D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode,
                         IDirect3DDevice9Ex** device) {
  ResolvedPresentation presentation;
  HRESULT hr = ResolvePresentation(adapter, focusWindow, *params, fullscreenMode, &presentation);
  if (FAILED(hr)) return hr;
  hr = ApplyWindowMode(presentation);
  if (FAILED(hr)) return hr;
  std::unique_ptr<GlContext> context = GlContext::Create(presentation.window);
  if (!context) return D3DERR_NOTAVAILABLE;
  // Adopt takes over the first reference, so each early return below destroys the unfinished
  // device.
  ComPtr<GlDevice> created =
      ComPtr<GlDevice>::Adopt(new GlDevice(parent, adapter, std::move(context)));
  created->focusWindow_ = focusWindow;
  if (!created->vertexArray_ || !created->vertexBuffer_) return D3DERR_NOTAVAILABLE;
  hr = created->BuildSwapChain(presentation);
  if (FAILED(hr)) return hr;
  created->windowId_ = SDL_GetWindowID(presentation.window);
  // The watch keeps a raw pointer to the device, which the destructor must withdraw. It starts
  // only once windowId_ is set, because WatchWindow filters by it.
  SDL_AddEventWatch(&GlDevice::WatchWindow, created.get());
  *params = presentation.params;
  // The local ComPtr gives up its reference on return, so the caller needs one of its own.
  created->AddRef();
  *device = created.get();
  return D3D_OK;
}

GlDevice::GlDevice(IDirect3D9Ex* parent, const AdapterModes& adapter,
                   std::unique_ptr<GlContext> context)
    : parent_(ComPtr<IDirect3D9Ex>::Share(parent)),
      adapter_(adapter),
      context_(std::move(context)),
      textureMemory_(TextureMemory()) {
  // GlContext::Create left the context current, which the names made here depend on.
  const GlApi& gl = context_->gl();
  cache_ = std::make_unique<GlStateCache>(gl);
  shaders_ = std::make_unique<ShaderCache>(gl);
  samplers_ = std::make_unique<GlSamplers>(gl);
  gl.GenVertexArrays(1, &vertexArray_);
  gl.GenBuffers(1, &vertexBuffer_);
}

GlDevice::~GlDevice() {
  // Withdrawn first, so that no window event reaches a device that is being taken apart.
  SDL_DelEventWatch(&GlDevice::WatchWindow, this);
  // Others may still hold these surfaces after the device is gone.
  if (backBuffer_) backBuffer_->Detach();
  if (depthSurface_) depthSurface_->Detach();
  if (context_->MakeCurrent()) {
    const GlApi& gl = context_->gl();
    // These must go while the context is current; context_ itself is destroyed with the members,
    // after this body.
    swapChain_.reset();
    shaders_.reset();
    samplers_.reset();
    if (vertexBuffer_) gl.DeleteBuffers(1, &vertexBuffer_);
    if (vertexArray_) gl.DeleteVertexArrays(1, &vertexArray_);
  } else {
    // Off the owning thread the names cannot be deleted; they go with the context.
    if (swapChain_) swapChain_->Abandon();
    if (shaders_) shaders_->Abandon();
    if (samplers_) samplers_->Abandon();
  }
}

HRESULT GlDevice::BuildSwapChain(const ResolvedPresentation& presentation) {
  const D3DPRESENT_PARAMETERS& p = presentation.params;
  const D3DFORMAT depthFormat =
      p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : D3DFMT_UNKNOWN;
  std::unique_ptr<SwapChain> chain = SwapChain::Create(
      context_->gl(), p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, depthFormat);
  // SwapChain::Create works on the raw GlApi, so the cached state may be stale even when it fails.
  cache_->ForgetAll();
  // Returning before anything is replaced keeps the previous chain and its surfaces in place.
  if (!chain) return D3DERR_NOTAVAILABLE;
  swapChain_ = std::move(chain);
  if (backBuffer_) backBuffer_->Detach();
  if (depthSurface_) depthSurface_->Detach();
  backBuffer_ = ComPtr<GlSurface>::Adopt(new GlSurface(
      this,
      SurfaceDesc(p.BackBufferFormat, D3DUSAGE_RENDERTARGET, p.BackBufferWidth, p.BackBufferHeight),
      (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0));
  // Cleared even when no depth buffer is wanted, so that GetDepthStencilSurface then reports
  // D3DERR_NOTFOUND.
  depthSurface_.reset();
  if (depthFormat != D3DFMT_UNKNOWN) {
    depthSurface_ = ComPtr<GlSurface>::Adopt(new GlSurface(
        this,
        SurfaceDesc(depthFormat, D3DUSAGE_DEPTHSTENCIL, p.BackBufferWidth, p.BackBufferHeight),
        false));
  }
  present_ = p;
  fullscreen_ = !p.Windowed;
  // Without vertical-sync control the driver's own setting stays; that is no failure.
  if (SDL_GL_SetSwapInterval(presentation.swapInterval) != 0 && presentation.swapInterval > 1) {
    SDL_GL_SetSwapInterval(1);
  }
  // Comes after present_ is stored, which supplies the viewport size and the depth default.
  ResetStates();
  return D3D_OK;
}

void GlDevice::ResetStates() {
  constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  viewport_ = D3DVIEWPORT9{0, 0, present_.BackBufferWidth, present_.BackBufferHeight, 0.0f, 1.0f};
  view_ = kIdentity;
  projection_ = kIdentity;
  textureTransforms_.fill(kIdentity);
  world_.fill(kIdentity);
  fvf_ = 0;
  inScene_ = false;
  states_.Reset(present_.EnableAutoDepthStencil != 0);
}

bool GlDevice::SwapChainHeldElsewhere() {
  return (backBuffer_ && backBuffer_->HeldElsewhere()) ||
         (depthSurface_ && depthSurface_->HeldElsewhere());
}

int GlDevice::WatchWindow(void* self, SDL_Event* event) {
  auto* device = static_cast<GlDevice*>(self);
  // A watch sees the events of every window, so others are filtered out by id.
  if (event->type != SDL_WINDOWEVENT || event->window.windowID != device->windowId_) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      device->minimized_ = true;
      // Only a fullscreen device loses the display. Restoring the window does not clear this flag;
      // a successful ResetEx does.
      if (device->fullscreen_) device->displayLost_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      device->minimized_ = false;
      break;
    default:
      break;
  }
  return 0;
}

// After a fullscreen window is minimised this gives D3DERR_DEVICELOST, meaning wait; once it is
// restored, D3DERR_DEVICENOTRESET, meaning call ResetEx; and after that succeeds, D3D_OK.
HRESULT GlDevice::TestCooperativeLevel() {
  if (displayLost_) return minimized_ ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
  if (resetFailed_) return D3DERR_DEVICENOTRESET;
  return D3D_OK;
}

HRESULT GlDevice::ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode) {
  if (!params || !context_->MakeCurrent()) return D3DERR_INVALIDCALL;
  if (displayLost_ && minimized_) return D3DERR_DEVICELOST;
  ResolvedPresentation presentation;
  HRESULT hr = ResolvePresentation(adapter_, focusWindow_, *params, fullscreenMode, &presentation);
  // The context stays with the window it was made for, and surfaces still held outside the device
  // would outlive the swap chain they describe.
  if (SUCCEEDED(hr) && (presentation.window != context_->window() || SwapChainHeldElsewhere())) {
    hr = D3DERR_INVALIDCALL;
  }
  if (SUCCEEDED(hr)) hr = ApplyWindowMode(presentation);
  if (SUCCEEDED(hr)) hr = BuildSwapChain(presentation);
  // The failure is remembered, so PresentEx refuses to show anything until a later reset succeeds.
  if (FAILED(hr)) {
    resetFailed_ = true;
    return hr;
  }
  *params = presentation.params;
  resetFailed_ = false;
  displayLost_ = false;
  return D3D_OK;
}

HRESULT GlDevice::PresentEx(const platform::win::RECT* sourceRect,
                            const platform::win::RECT* destRect, HWND overrideWindow,
                            const RGNDATA* dirtyRegion, uint32_t) {
  if (!context_->MakeCurrent() || overrideWindow || dirtyRegion || inScene_) {
    return D3DERR_INVALIDCALL;
  }
  if (displayLost_ || resetFailed_) return D3DERR_DEVICELOST;
  const HRESULT hr = swapChain_->Present(context_->window(), sourceRect, destRect);
  // Present gets no access to the cache, so nothing cached is relied on afterwards.
  cache_->ForgetAll();
  return hr;
}

HRESULT GlDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and has to release it.
  backBuffer_->AddRef();
  *surface = backBuffer_.get();
  return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  constexpr uint32_t kRenderTargets = 4;
  if (index >= kRenderTargets) return D3DERR_INVALIDCALL;
  // Indices 1 to 3 are valid but have no target here, while 4 and above are invalid calls.
  if (index != 0) return D3DERR_NOTFOUND;
  backBuffer_->AddRef();
  *surface = backBuffer_.get();
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!depthSurface_) return D3DERR_NOTFOUND;
  depthSurface_->AddRef();
  *surface = depthSurface_.get();
  return D3D_OK;
}

HRESULT GlDevice::GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) {
  if (swapChain != 0 || !mode) return D3DERR_INVALIDCALL;
  const D3DDISPLAYMODE current = CurrentDisplayMode(adapter_);
  if (present_.Windowed) {
    *mode = current;
  } else {
    // A requested rate of 0 stands for the default, so the display's current rate is reported.
    const uint32_t refresh = present_.FullScreen_RefreshRateInHz
                                 ? present_.FullScreen_RefreshRateInHz
                                 : current.RefreshRate;
    *mode = D3DDISPLAYMODE{present_.BackBufferWidth, present_.BackBufferHeight, refresh,
                           present_.BackBufferFormat};
  }
  return D3D_OK;
}

uint32_t GlDevice::GetAvailableTextureMem() { return textureMemory_; }

HRESULT GlDevice::SetDialogBoxMode(int32_t) {
  return (present_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::ReadBackBuffer(const platform::win::RECT& rect, uint8_t* pixels) {
  if (!context_->MakeCurrent()) return D3DERR_INVALIDCALL;
  // Right and bottom are exclusive: a rectangle from (10, 20) to (110, 70) reads 100 by 50 pixels.
  swapChain_->ReadColor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        pixels);
  cache_->ForgetFramebuffer();
  return D3D_OK;
}

HRESULT GlDevice::WriteBackBuffer(const platform::win::RECT& rect, const uint8_t* pixels) {
  // Fails on any thread but the context's owner.
  if (!context_->MakeCurrent()) return D3DERR_INVALIDCALL;
  swapChain_->WriteColor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         pixels);
  return D3D_OK;
}

}  // namespace platform::gfx
