/*
 * Turns a Direct3D surface pointer into a checked description, and that description into the
 * OpenGL texture or renderbuffer to draw with. ResolveSurface comes first and touches no OpenGL
 * state; the two lookups after it may create and upload storage through PrepareGl.
 * ReleaseDeadNames deletes what destroyed storages queued on the device link.
 */
#include "platform/gfx/resources/surface_ref.h"

#include "platform/gfx/resources/gl_resource_surface.h"

namespace platform::gfx {

// The result points at the storage without owning it, so the surface must outlive the ref.
SurfaceRef ResolveSurface(IDirect3DSurface9* surface, const GlDevice* device,
                          const DeviceLink* link) {
  SurfaceRef ref;
  if (!surface) return ref;
  if (auto* swap = dynamic_cast<GlSurface*>(surface)) {
    if (!swap->device() || swap->device() != device) return ref;
    swap->GetDesc(&ref.desc);
    ref.format = FindFormat(ref.desc.Format);
    // The description is already filled in here, but the kind stays kInvalid, so callers must test
    // valid().
    if (!ref.format) return ref;
    ref.kind = (ref.desc.Usage & D3DUSAGE_DEPTHSTENCIL) ? SurfaceRef::Kind::kAutoDepth
                                                        : SurfaceRef::Kind::kBackBuffer;
    return ref;
  }
  if (auto* resource = dynamic_cast<GlResourceSurface*>(surface)) {
    // Storage holds its link for life, so the address cannot be reused and comparing pointers
    // identifies the device.
    if (resource->storage().link().get() != link) return ref;
    ref.kind = SurfaceRef::Kind::kStorage;
    ref.storage = &resource->storage();
    ref.face = resource->face();
    ref.level = resource->level();
    ref.desc = ref.storage->SurfaceDesc(ref.level);
    ref.format = &ref.storage->format();
  }
  return ref;
}

bool ColorImageOf(const GlApi& gl, const SwapChain& chain, const SurfaceRef& ref, GlImage* image) {
  if (ref.kind == SurfaceRef::Kind::kBackBuffer) {
    *image = GlImage{chain.colorTexture(), GL_TEXTURE_2D, 0};
    return image->texture != 0;
  }
  // The kind is tested first because only kStorage refs have a storage to follow.
  if (ref.kind != SurfaceRef::Kind::kStorage || ref.storage->depthStencil() ||
      !ref.storage->PrepareGl(gl)) {
    return false;
  }
  *image = GlImage{ref.storage->glTexture(), ref.storage->FaceTarget(ref.face),
                   static_cast<GLint>(ref.level)};
  return image->texture != 0;
}

bool DepthAttachmentOf(const GlApi& gl, const SwapChain& chain, const SurfaceRef& ref,
                       FramebufferKey* key) {
  key->depthRenderbuffer = 0;
  // No depth surface is a valid choice and succeeds with renderbuffer 0. A colour surface passed
  // as depth also ends with 0, but fails at the last line.
  if (!ref.valid()) return true;
  if (ref.kind == SurfaceRef::Kind::kAutoDepth) {
    key->depthRenderbuffer = chain.depthBuffer();
  } else if (ref.storage && ref.storage->depthStencil() && ref.storage->PrepareGl(gl)) {
    key->depthRenderbuffer = ref.storage->glRenderbuffer();
  }
  key->depthAttachment = ref.format->depthAttachment;
  return key->depthRenderbuffer != 0;
}

void ReleaseDeadNames(const GlApi& gl, RenderTargets& targets) {
  if (!targets.link->namesDied.load(std::memory_order_acquire)) return;
  std::vector<GLuint> textures;
  std::vector<GLuint> renderbuffers;
  {
    std::lock_guard<std::mutex> lock(targets.link->mutex);
    // Swapped out under the lock, so the OpenGL calls below do not hold up threads destroying
    // resources.
    textures.swap(targets.link->deadTextures);
    renderbuffers.swap(targets.link->deadRenderbuffers);
    targets.link->namesDied.store(false, std::memory_order_relaxed);
  }
  if (textures.empty() && renderbuffers.empty()) return;
  // Must come before the deletion: OpenGL may hand out a deleted name again, and a framebuffer
  // cached under it would be taken for the new object's.
  targets.framebuffers.Forget(gl, textures, renderbuffers);
  if (!textures.empty()) gl.DeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  if (!renderbuffers.empty()) {
    gl.DeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
  }
}

}  // namespace platform::gfx
