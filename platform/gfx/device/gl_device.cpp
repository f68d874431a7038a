/*
 * Runs a device's life: creation, reset, presentation, loss of the display and teardown. Create
 * and ResetEx both resolve the parameters, set the window's mode and hand over to BuildSwapChain,
 * which swaps in new buffers and returns drawing to them. WatchWindow turns SDL window events into
 * flags that TestCooperativeLevel, ResetEx, PresentEx and Represent consult. Work on OpenGL needs
 * the context current on the calling thread. The state cache has to forget what it remembers once
 * the swap chain has gone to OpenGL without it.
 */
#include "platform/gfx/device/gl_device.h"

#include <unistd.h>

#include <algorithm>

#include "platform/gfx/device/device_generation.h"
#include "platform/gfx/device/draw_counters.h"
#include "platform/gfx/resources/surface_ref.h"
#include "platform/win/window_object.h"

namespace platform::gfx {
namespace {

// Textures live in memory the driver shares with the system, so the physical memory stands
// for the texture memory, in whole megabytes as Direct3D rounds it, within 32 bits.
uint32_t TextureMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot tell, and the memory is then reported as 0.
  if (pages <= 0 || pageSize <= 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  constexpr uint64_t kMegabyte = 1 << 20;
  // The cap is 4095 whole megabytes, the most that fits: 8 GB of memory reports 4095 MB, and
  // 2048.5 MB rounds down to 2048 MB.
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFF00000) / kMegabyte * kMegabyte);
}

D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, uint32_t usage, uint32_t width, uint32_t height) {
  return D3DSURFACE_DESC{
      format, D3DRTYPE_SURFACE, usage, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, width, height};
}

}  // namespace

// The window's mode is set before the context is made on it. Once `created` exists, an early
// return releases it and so runs the destructor, which must therefore cope with a device that has
// no swap chain yet. The caller's `params` and `device` are written only on success.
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
  // Adopt takes over the reference the new object starts with, without adding one.
  ComPtr<GlDevice> created =
      ComPtr<GlDevice>::Adopt(new GlDevice(parent, adapter, std::move(context)));
  created->focusWindow_ = focusWindow;
  if (!created->pipeline_->vertexArray || !created->pipeline_->vertexBuffer) {
    return D3DERR_NOTAVAILABLE;
  }
  hr = created->BuildSwapChain(presentation);
  if (FAILED(hr)) return hr;
  created->windowId_ = SDL_GetWindowID(presentation.window);
  // The callbacks get a raw device pointer, so they are registered only once the device is fully
  // built, and the destructor must remove them.
  SDL_AddEventWatch(&GlDevice::WatchWindow, created.get());
  platform::win::SetWindowRepresenter(platform::win::WindowFromSdl(presentation.window), &GlDevice::Represent,
                                      created.get());
  *params = presentation.params;
  // This reference is the caller's; the one held by `created` goes when the function returns.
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
  // Buffers pooled for an earlier device are dropped before this one can ask for any.
  AdvanceDeviceGeneration();
  const GlApi& gl = context_->gl();
  cache_ = std::make_unique<GlStateCache>(gl);
  pipeline_ = std::make_unique<FixedFunctionDevice>(gl);
  targets_ = std::make_unique<RenderTargets>();
  // Resources reach the device through this link, which the destructor sets to null so that those
  // outliving it can tell.
  targets_->link->device = this;
  // Starting from 0 means a query that writes nothing reports a limit of 0 and not a random one.
  GLint size = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  targets_->maxTextureSize = static_cast<uint32_t>(std::max(size, 0));
  size = 0;
  gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &size);
  targets_->maxRenderbufferSize = static_cast<uint32_t>(std::max(size, 0));
}

GlDevice::~GlDevice() {
  // Kept buffers go first, while their names can still be deleted with the context.
  AdvanceDeviceGeneration();
  // Both callbacks hold `this`, so they are removed before the members they use are taken apart.
  SDL_DelEventWatch(&GlDevice::WatchWindow, this);
  platform::win::ClearWindowRepresenter(platform::win::WindowFromSdl(context_->window()), this);
  if (targets_->backBuffer) targets_->backBuffer->Detach();
  if (targets_->depthSurface) targets_->depthSurface->Detach();
  // Textures and surfaces outliving the device fail their calls from now on.
  {
    // The mutex keeps the pointer from changing under a thread that holds the lock while using the
    // device.
    std::lock_guard<std::mutex> lock(targets_->link->mutex);
    targets_->link->device = nullptr;
  }
  // Deleting OpenGL names needs the context current, so everything that owns names is released
  // here, while `context_` itself lives on until the members are destroyed.
  if (context_->MakeCurrent()) {
    const GlApi& gl = context_->gl();
    ReleaseDeadNames(gl, *targets_);
    targets_->framebuffers.Clear(gl);
    swapChain_.reset();
    pipeline_.reset();
  } else {
    // Off the owning thread the names cannot be deleted; they go with the context.
    targets_->framebuffers.Abandon();
    // Null when creation failed before a swap chain was built.
    if (swapChain_) swapChain_->Abandon();
    pipeline_->Abandon();
  }
  // Comes last because both branches above still use the targets.
  targets_.reset();
}

// The new chain is made before the old one is let go, so a failure leaves the old buffers and
// surfaces in place. On success the old surfaces are detached, new ones take their place as bound
// targets, and the states return to their defaults.
HRESULT GlDevice::BuildSwapChain(const ResolvedPresentation& presentation) {
  const D3DPRESENT_PARAMETERS& p = presentation.params;
  const D3DFORMAT depthFormat =
      p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : D3DFMT_UNKNOWN;
  std::unique_ptr<SwapChain> chain = SwapChain::Create(
      context_->gl(), p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, depthFormat);
  // Forgotten before the result is checked, because even a failed creation may have changed OpenGL
  // bindings behind the cache.
  cache_->ForgetAll();
  if (!chain) return D3DERR_NOTAVAILABLE;
  targets_->framebuffers.Clear(context_->gl());
  swapChain_ = std::move(chain);
  if (targets_->backBuffer) targets_->backBuffer->Detach();
  if (targets_->depthSurface) targets_->depthSurface->Detach();
  targets_->backBuffer = ComPtr<GlSurface>::Adopt(new GlSurface(
      this,
      SurfaceDesc(p.BackBufferFormat, D3DUSAGE_RENDERTARGET, p.BackBufferWidth, p.BackBufferHeight),
      (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0));
  targets_->depthSurface.reset();
  if (depthFormat != D3DFMT_UNKNOWN) {
    targets_->depthSurface = ComPtr<GlSurface>::Adopt(new GlSurface(
        this,
        SurfaceDesc(depthFormat, D3DUSAGE_DEPTHSTENCIL, p.BackBufferWidth, p.BackBufferHeight),
        false));
  }
  // Drawing returns to the new back buffer; default-pool resources are kept as they are.
  targets_->colorTarget = ComPtr<IDirect3DSurface9>::Share(targets_->backBuffer.get());
  targets_->depthTarget = ComPtr<IDirect3DSurface9>::Share(targets_->depthSurface.get());
  // Draws read the resolved references and not the targets themselves, so these must be renewed
  // after each change of binding.
  ResolveTargets();
  present_ = p;
  fullscreen_ = !p.Windowed;
  // Without vertical-sync control the driver's own setting stays; that is no failure.
  if (SDL_GL_SetSwapInterval(presentation.swapInterval) != 0 && presentation.swapInterval > 1) {
    SDL_GL_SetSwapInterval(1);
  }
  // Has to follow the binding of the targets, since the viewport is set to cover the current
  // render target.
  ResetStates();
  return D3D_OK;
}

// Tells whether the game still holds a swap-chain surface, which forbids a reset. A back buffer
// bound as render target accounts for 2 references, so a count of 3 means somebody else has one.
bool GlDevice::SwapChainHeldElsewhere() {
  // The device holds its own reference and one per binding slot the surface is in.
  auto heldElsewhere = [&](GlSurface* surface) {
    if (!surface) return false;
    const uint32_t own = 1 + (targets_->colorTarget.get() == surface ? 1 : 0) +
                         (targets_->depthTarget.get() == surface ? 1 : 0);
    return surface->References() > own;
  };
  return heldElsewhere(targets_->backBuffer.get()) || heldElsewhere(targets_->depthSurface.get());
}

int GlDevice::WatchWindow(void* self, SDL_Event* event) {
  auto* device = static_cast<GlDevice*>(self);
  // The watch sees the events of all windows, so those of others are passed over. SDL ignores what
  // a watch returns.
  if (event->type != SDL_WINDOWEVENT || event->window.windowID != device->windowId_) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      device->minimized_ = true;
      // A windowed device keeps its display when minimised; only a full-screen one is marked lost.
      if (device->fullscreen_) device->displayLost_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // `displayLost_` stays set here: the window is back, but only a successful ResetEx restores
      // the mode.
      device->minimized_ = false;
      break;
    default:
      break;
  }
  return 0;
}

HRESULT GlDevice::TestCooperativeLevel() {
  // A full-screen device goes from D3DERR_DEVICELOST while minimised to D3DERR_DEVICENOTRESET once
  // restored, and to D3D_OK after a reset. The caller polls this to learn when ResetEx is worth
  // trying.
  if (displayLost_) return minimized_ ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
  if (resetFailed_) return D3DERR_DEVICENOTRESET;
  return D3D_OK;
}

HRESULT GlDevice::ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* fullscreenMode) {
  if (!params || !context_->MakeCurrent()) return D3DERR_INVALIDCALL;
  if (displayLost_ && minimized_) return D3DERR_DEVICELOST;
  // Happens before the parameters are checked, so pooled buffers are gone even if the reset then
  // fails.
  AdvanceDeviceGeneration();
  ResolvedPresentation presentation;
  HRESULT hr = ResolvePresentation(adapter_, focusWindow_, *params, fullscreenMode, &presentation);
  // Both conditions are tested before ApplyWindowMode so that a refused reset does not alter the
  // window. The context stays tied to the window it was made on, so a reset cannot move to
  // another.
  if (SUCCEEDED(hr) && (presentation.window != context_->window() || SwapChainHeldElsewhere())) {
    hr = D3DERR_INVALIDCALL;
  }
  if (SUCCEEDED(hr)) hr = ApplyWindowMode(presentation);
  if (SUCCEEDED(hr)) hr = BuildSwapChain(presentation);
  if (FAILED(hr)) {
    // Stays set until a later ResetEx succeeds; until then PresentEx refuses to show anything.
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
  HRESULT hr;
  {
    // The inner block ends the timing right after the swap, leaving the bookkeeping below out of
    // the count.
    const CountedDeviceTime timed(&DrawCounters::presentNanoseconds);
    hr = swapChain_->Present(context_->window(), sourceRect, destRect);
  }
  cache_->ForgetAll();
  // The rectangles are copied because the caller's pointers need not outlive the call, and
  // Represent uses them later.
  lastSource_ = sourceRect ? std::optional(*sourceRect) : std::nullopt;
  lastDest_ = destRect ? std::optional(*destRect) : std::nullopt;
  return hr;
}

// The back buffer still holds the last frame presented: showing it again lets whatever is drawn
// over the window (its menus) change while the game draws nothing.
bool GlDevice::Represent(void* self) {
  auto* device = static_cast<GlDevice*>(self);
  // Called from the window side at moments the game does not choose, so it declines in the middle
  // of a scene, while the device is lost or awaits a reset, and off the context's thread.
  if (!device->swapChain_ || device->inScene_ || device->displayLost_ || device->resetFailed_ ||
      !device->context_->MakeCurrent()) {
    return false;
  }
  const platform::win::RECT* source = device->lastSource_ ? &*device->lastSource_ : nullptr;
  const platform::win::RECT* dest = device->lastDest_ ? &*device->lastDest_ : nullptr;
  const HRESULT hr = device->swapChain_->Present(device->context_->window(), source, dest);
  device->cache_->ForgetAll();
  return SUCCEEDED(hr);
}

HRESULT GlDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) {
  // The result is set to null before the other arguments are checked, so a refused call leaves no
  // stale pointer behind.
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  // The added reference belongs to the caller, and until it is released SwapChainHeldElsewhere
  // makes ResetEx fail.
  targets_->backBuffer->AddRef();
  *surface = targets_->backBuffer.get();
  return D3D_OK;
}

HRESULT GlDevice::GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) {
  if (swapChain != 0 || !mode) return D3DERR_INVALIDCALL;
  const D3DDISPLAYMODE current = CurrentDisplayMode(adapter_);
  // A windowed device reports the display's own mode, a full-screen one the mode it was set up
  // with. A full-screen rate of 0 means the default was asked for, so the display's current rate
  // stands in.
  if (present_.Windowed) {
    *mode = current;
  } else {
    const uint32_t refresh = present_.FullScreen_RefreshRateInHz
                                 ? present_.FullScreen_RefreshRateInHz
                                 : current.RefreshRate;
    *mode = D3DDISPLAYMODE{present_.BackBufferWidth, present_.BackBufferHeight, refresh,
                           present_.BackBufferFormat};
  }
  return D3D_OK;
}

uint32_t GlDevice::GetAvailableTextureMem() { return textureMemory_; }

HRESULT GlDevice::SetCursorProperties(uint32_t, uint32_t, IDirect3DSurface9*) {
  return D3DERR_NOTAVAILABLE;
}

void GlDevice::SetCursorPosition(int32_t, int32_t, uint32_t) {}

int32_t GlDevice::ShowCursor(int32_t) { return 0; }

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  return parent_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, caps);
}

HRESULT GlDevice::GetDirect3D(IDirect3D9Ex** direct3d) {
  if (!direct3d) return D3DERR_INVALIDCALL;
  parent_->AddRef();
  *direct3d = parent_.get();
  return D3D_OK;
}

HRESULT GlDevice::SetDialogBoxMode(int32_t) {
  // The argument is not looked at: the answer depends only on whether the back buffer was created
  // lockable.
  return (present_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::ReadBackBuffer(const platform::win::RECT& rect, uint8_t* pixels) {
  if (!context_->MakeCurrent()) return D3DERR_INVALIDCALL;
  // Right and bottom lie just outside the rectangle, so left 10 and right 74 read 64 columns.
  swapChain_->ReadColor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        pixels);
  // Reading binds framebuffers without telling the cache, so it must not trust its remembered
  // binding.
  cache_->ForgetFramebuffer();
  return D3D_OK;
}

HRESULT GlDevice::WriteBackBuffer(const platform::win::RECT& rect, const uint8_t* pixels) {
  if (!context_->MakeCurrent()) return D3DERR_INVALIDCALL;
  swapChain_->WriteColor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         pixels);
  return D3D_OK;
}

}  // namespace platform::gfx
