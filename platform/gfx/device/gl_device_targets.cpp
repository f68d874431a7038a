/*
 * Binds the colour and depth surfaces the device draws into and turns them into an OpenGL
 * framebuffer. For each binding, targets_ holds the surface itself, while colorRef_ and depthRef_
 * hold what ResolveSurface made of it, so the two must change together. The setters and
 * ResolveTargets do that, and CurrentTarget works from the resolved pair. CurrentTarget is more
 * than a query: it can make the context current, create a framebuffer and mark the target's
 * contents as changed.
 */
#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/resources/surface_ref.h"

namespace platform::gfx {
namespace {

// Separates two failures in GetRenderTarget: index 2 is a slot that is empty, D3DERR_NOTFOUND,
// while index 4 is no slot at all, D3DERR_INVALIDCALL.
constexpr uint32_t kRenderTargetSlots = 4;

}  // namespace

HRESULT GlDevice::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index >= kRenderTargetSlots) return D3DERR_INVALIDCALL;
  if (index != 0 || !targets_->colorTarget) return D3DERR_NOTFOUND;
  targets_->colorTarget->AddRef();
  *surface = targets_->colorTarget.get();
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!targets_->depthTarget) return D3DERR_NOTFOUND;
  targets_->depthTarget->AddRef();
  *surface = targets_->depthTarget.get();
  return D3D_OK;
}

// Only render target 0 is drawn into (the capabilities report one); the other slots accept
// being emptied.
HRESULT GlDevice::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) {
  if (!context_->MakeCurrent() || index >= kRenderTargetSlots) return D3DERR_INVALIDCALL;
  if (index != 0) return surface ? D3DERR_INVALIDCALL : D3D_OK;
  const SurfaceRef ref = ResolveSurface(surface, this, targets_->link.get());
  // Checked before anything is stored, so a refused surface leaves the former target and its
  // viewport in place.
  if (!ref.valid() || !ref.colorTarget()) return D3DERR_INVALIDCALL;
  targets_->colorTarget = ComPtr<IDirect3DSurface9>::Share(surface);
  colorRef_ = ref;
  // After a switch from a 1024x768 target to a 256x256 one, viewport and scissor are both 256x256;
  // a caller wanting another viewport must set it after the target.
  ResetViewport(ref.desc.Width, ref.desc.Height);
  return D3D_OK;
}

HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  if (!context_->MakeCurrent()) return D3DERR_INVALIDCALL;
  const SurfaceRef ref = ResolveSurface(surface, this, targets_->link.get());
  // A null surface is allowed and takes the depth buffer away. Viewport and scissor stay as they
  // are.
  if (surface && (!ref.valid() || !ref.depthStencil())) return D3DERR_INVALIDCALL;
  targets_->depthTarget = ComPtr<IDirect3DSurface9>::Share(surface);
  depthRef_ = ref;
  return D3D_OK;
}

// Works out both references afresh from the surfaces still held, for use when what lies behind
// them has changed. Nothing is validated here; CurrentTarget tests the results.
void GlDevice::ResolveTargets() {
  colorRef_ = ResolveSurface(targets_->colorTarget.get(), this, targets_->link.get());
  depthRef_ = ResolveSurface(targets_->depthTarget.get(), this, targets_->link.get());
}

GlDevice::TargetView GlDevice::CurrentTarget() {
  TargetView view;
  const SurfaceRef& color = colorRef_;
  const SurfaceRef& depth = depthRef_;
  // The early returns hand back a view that is only partly filled: no size without a valid colour
  // target, and size and depth format but no framebuffer when the context or an attachment fails.
  if (!color.valid()) return view;
  view.width = color.desc.Width;
  view.height = color.desc.Height;
  view.depth = depth.valid() ? depth.format : nullptr;
  if (!context_->MakeCurrent()) return view;
  const GlApi& gl = context_->gl();
  ReleaseDeadNames(gl, *targets_);
  // The swap chain's own framebuffer fits only if its depth attachment matches the binding: either
  // its automatic depth buffer is bound, or nothing is bound and it has none. With nothing bound
  // but a depth buffer in the chain, a separate framebuffer is needed, or drawing would use that
  // buffer.
  const bool swapChainDepth =
      depth.kind == SurfaceRef::Kind::kAutoDepth || (!depth.valid() && !swapChain_->depth());
  if (color.kind == SurfaceRef::Kind::kBackBuffer && swapChainDepth) {
    view.framebuffer = swapChain_->framebuffer();
    return view;
  }
  FramebufferKey key;
  GlImage image;
  if (!ColorImageOf(gl, *swapChain_, color, &image) ||
      !DepthAttachmentOf(gl, *swapChain_, depth, &key)) {
    return view;
  }
  key.colorTexture = image.texture;
  key.colorTarget = image.target;
  key.colorLevel = image.level;
  // Find comes before Get so that the state cache forgets its framebuffer only when one is really
  // created, not at every draw.
  view.framebuffer = targets_->framebuffers.Find(key);
  if (!view.framebuffer) {
    // Making a framebuffer binds it behind the state cache's back.
    view.framebuffer = targets_->framebuffers.Get(gl, key);
    cache_->ForgetFramebuffer();
  }
  // Whatever draws next changes the target; levels made from it are due again.
  if (color.storage) color.storage->ContentChanged();
  return view;
}

}  // namespace platform::gfx
