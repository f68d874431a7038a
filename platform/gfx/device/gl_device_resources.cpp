/*
 * Creates textures and surfaces, and readies textures for sampling. Each creation call validates
 * its request, fills a ResourceDesc and passes it to MakeResource, which builds a ResourceStorage
 * and wraps the Direct3D object around it. Storage is tied to its device through the shared
 * `targets_->link`, which PrepareTextureForSampling later checks before it makes the context
 * current and asks the storage for its OpenGL texture.
 */
#include <new>

#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/resources/gl_resource_surface.h"
#include "platform/gfx/resources/gl_texture.h"
#include "platform/gfx/resources/gl_texture_binding.h"

namespace platform::gfx {
namespace {

// A usage bit outside this set makes a texture request fail, D3DUSAGE_DEPTHSTENCIL among them.
constexpr uint32_t kTextureUsages =
    D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_WRITEONLY;

bool IsCreationPool(D3DPOOL pool) {
  return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH;
}

// Checks a texture request the way Direct3D does and fills `desc`; D3DERR_INVALIDCALL
// otherwise. D3DPOOL_MANAGED does not exist on a 9Ex device.
HRESULT DescribeTexture(ResourceKind kind, uint32_t width, uint32_t height, uint32_t levels,
                        uint32_t usage, D3DFORMAT format, D3DPOOL pool, uint32_t maxSize,
                        ResourceDesc* desc) {
  // `desc` is written only after every check has passed, so a refused request leaves it untouched.
  const FormatInfo* info = FindFormat(format);
  if (!info || !(info->usage & kUsageTexture) || !IsCreationPool(pool)) return D3DERR_INVALIDCALL;
  if (width == 0 || height == 0 || width > maxSize || height > maxSize) return D3DERR_INVALIDCALL;
  if (usage & ~kTextureUsages) return D3DERR_INVALIDCALL;
  const bool target = (usage & D3DUSAGE_RENDERTARGET) != 0;
  const bool autogen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
  // A render target texture needs both the default pool and a format that can be rendered to;
  // being fit for sampling is not enough.
  if (target && (pool != D3DPOOL_DEFAULT || !(info->usage & kUsageRenderTarget))) {
    return D3DERR_INVALIDCALL;
  }
  // With generated mipmaps the caller may ask for 0 or 1 levels, since the levels below the first
  // are not the caller's to fill.
  if (autogen && (pool != D3DPOOL_DEFAULT || levels > 1)) return D3DERR_INVALIDCALL;
  // A request may stop short of the full chain but not exceed it: a 256x64 texture has 9 levels
  // down to 1x1, so 10 is refused.
  const uint32_t chain = FullChainLength(width, height);
  if (levels > chain) return D3DERR_INVALIDCALL;
  desc->kind = kind;
  desc->format = info;
  desc->usage = usage;
  desc->pool = pool;
  desc->width = width;
  desc->height = height;
  // Zero levels asks for the whole chain, so 256x64 with 0 gives 9 and with 3 gives 3. A texture
  // with generated mipmaps is described with 1 level, whether 0 or 1 was asked for.
  desc->levels = autogen ? 1 : (levels == 0 ? chain : levels);
  return D3D_OK;
}

// Makes the storage and the object over it, or E_OUTOFMEMORY when the storage's memory copy
// cannot be had.
template <typename Resource, typename Interface, typename... Extra>
HRESULT MakeResource(const std::shared_ptr<DeviceLink>& link, const ResourceDesc& desc,
                     Interface** made, Extra... extra) {
  std::shared_ptr<ResourceStorage> storage;
  // `*made` is not touched on this failure, so it keeps the null that the creation calls store
  // before they get here.
  try {
    storage = std::make_shared<ResourceStorage>(link, desc);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *made = new Resource(storage, extra...);
  return D3D_OK;
}

// Render targets and depth-stencil surfaces: never shared nor multisampled, a format fit for
// `usage`, each side from 1 to `maxSize`.
bool IsTargetRequest(D3DFORMAT format, uint32_t usage, D3DMULTISAMPLE_TYPE multiSample,
                     uint32_t multiSampleQuality, uint32_t width, uint32_t height,
                     uint32_t maxSize, const void* sharedHandle) {
  // Zero sides are refused as well as those past the limit. The format is tested here, before
  // SurfaceDesc looks it up.
  return !sharedHandle && multiSample == D3DMULTISAMPLE_NONE && multiSampleQuality == 0 &&
         HasUsage(format, usage) && width != 0 && height != 0 && width <= maxSize &&
         height <= maxSize;
}

// Fills only what all surfaces have in common. The remaining fields keep the defaults of
// ResourceDesc unless the caller sets them, so the format must have been validated beforehand.
ResourceDesc SurfaceDesc(ResourceKind kind, D3DFORMAT format, uint32_t width, uint32_t height) {
  ResourceDesc desc;
  desc.kind = kind;
  desc.format = FindFormat(format);
  desc.width = width;
  desc.height = height;
  return desc;
}

}  // namespace

HRESULT GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                void* sharedHandle) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Sharing between devices is not supported, so a handle fails the call whatever the other
  // arguments are.
  if (sharedHandle) return D3DERR_INVALIDCALL;
  ResourceDesc desc;
  HRESULT hr = DescribeTexture(ResourceKind::kTexture, width, height, levels, usage, format, pool,
                               targets_->maxTextureSize, &desc);
  if (FAILED(hr)) return hr;
  return MakeResource<GlTexture>(targets_->link, desc, texture);
}

HRESULT GlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                    D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, void* sharedHandle) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (sharedHandle) return D3DERR_INVALIDCALL;
  ResourceDesc desc;
  // Cube faces are square: the one edge serves as width and height, and so decides both the size
  // check and the chain length.
  HRESULT hr = DescribeTexture(ResourceKind::kCubeTexture, edge, edge, levels, usage, format,
                               pool, targets_->maxTextureSize, &desc);
  if (FAILED(hr)) return hr;
  return MakeResource<GlCubeTexture>(targets_->link, desc, texture);
}

// Render targets and depth-stencil surfaces get their OpenGL objects when first used on the
// device's thread, so they too may be made on any thread.
HRESULT GlDevice::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                     D3DMULTISAMPLE_TYPE multiSample, uint32_t multiSampleQuality,
                                     int32_t lockable, IDirect3DSurface9** surface,
                                     void* sharedHandle) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // The limit here is the renderbuffer size, not the texture size used for textures and plain
  // surfaces; the two can differ on the same context.
  if (!IsTargetRequest(format, kUsageRenderTarget, multiSample, multiSampleQuality, width, height,
                       targets_->maxRenderbufferSize, sharedHandle)) {
    return D3DERR_INVALIDCALL;
  }
  ResourceDesc desc = SurfaceDesc(ResourceKind::kRenderTarget, format, width, height);
  desc.usage = D3DUSAGE_RENDERTARGET;
  // Any nonzero value counts as true, as with a Windows BOOL.
  desc.lockable = lockable != 0;
  return MakeResource<GlResourceSurface>(targets_->link, desc, surface, 0u, 0u);
}

// The unnamed parameter is accepted and has no effect on the surface.
HRESULT GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample,
                                            uint32_t multiSampleQuality, int32_t,
                                            IDirect3DSurface9** surface, void* sharedHandle) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!IsTargetRequest(format, kUsageDepthStencil, multiSample, multiSampleQuality, width, height,
                       targets_->maxRenderbufferSize, sharedHandle)) {
    return D3DERR_INVALIDCALL;
  }
  ResourceDesc desc = SurfaceDesc(ResourceKind::kDepthStencil, format, width, height);
  desc.usage = D3DUSAGE_DEPTHSTENCIL;
  return MakeResource<GlResourceSurface>(targets_->link, desc, surface, 0u, 0u);
}

HRESULT GlDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DPOOL pool, IDirect3DSurface9** surface,
                                              void* sharedHandle) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  const uint32_t maxSize = targets_->maxTextureSize;
  // Plain surfaces are held to the texture rules for format and size, and unlike render targets
  // they may be placed in any of the three creation pools.
  if (sharedHandle || !IsCreationPool(pool) || !HasUsage(format, kUsageTexture) || width == 0 ||
      height == 0 || width > maxSize || height > maxSize) {
    return D3DERR_INVALIDCALL;
  }
  ResourceDesc desc = SurfaceDesc(ResourceKind::kPlainSurface, format, width, height);
  desc.pool = pool;
  return MakeResource<GlResourceSurface>(targets_->link, desc, surface, 0u, 0u);
}

// Scratch textures are never sampled; system-memory ones are, as the texture objects fall back
// to that pool when the default one is out of memory.
bool PrepareTextureForSampling(GlDevice* device, IDirect3DBaseTexture9* texture,
                               GlTextureView* view) {
  // Returns false without writing to `view` if any step fails, so the caller may use the view only
  // after true.
  ResourceStorage* storage = StorageOf(texture);
  if (!device || !view || !storage || storage->desc().pool == D3DPOOL_SCRATCH) return false;
  // The storage must belong to this very device. The link's device is atomic, and the acquire load
  // makes writes published along with that pointer visible here.
  if (storage->link()->device.load(std::memory_order_acquire) != device) return false;
  // The order matters: OpenGL calls need a current context, so PrepareGl runs only once
  // MakeCurrent has succeeded. The target and name are read after it, when the texture is ready.
  if (!device->MakeCurrent() || !storage->PrepareGl(device->gl())) return false;
  view->target = storage->glTarget();
  view->name = storage->glTexture();
  return true;
}

}  // namespace platform::gfx
