/*
 * Puts the Direct3D texture interfaces on top of a ResourceStorage: locks, unlocks and dirty
 * rectangles go straight to it, with face 0 standing for a plain texture. Surfaces handed out
 * share ownership of the storage, so they can outlive the texture. A plain texture keeps its level
 * surfaces for reuse, while a cube texture makes a new one at each request. StorageOf leads from
 * the interface back to the storage.
 */
#include "platform/gfx/resources/gl_texture.h"

#include <typeinfo>

#include "platform/gfx/resources/gl_resource_surface.h"

namespace platform::gfx {
namespace {

// Takes no face, since the faces of a cube share one description per level.
HRESULT LevelDesc(const ResourceStorage& storage, uint32_t level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= storage.desc().levels) return D3DERR_INVALIDCALL;
  *desc = storage.SurfaceDesc(level);
  return D3D_OK;
}

// The new object's first reference belongs to the caller. The output is nulled before the range
// checks, so a bad face or level leaves null behind.
HRESULT LevelSurface(const std::shared_ptr<ResourceStorage>& storage, uint32_t face,
                     uint32_t level, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (face >= storage->faces() || level >= storage->desc().levels) return D3DERR_INVALIDCALL;
  *surface = new GlResourceSurface(storage, face, level);
  return D3D_OK;
}

}  // namespace

HRESULT GlTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
  return LevelDesc(*storage_, level, desc);
}

HRESULT GlTexture::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= storage_->desc().levels) return D3DERR_INVALIDCALL;
  // Held through the creation, so two threads asking for the same level can't each make a surface.
  std::lock_guard guard(levelsLock_);
  // Sized for the full level count at once, so one resize serves the life of the texture.
  if (levels_.size() <= level) levels_.resize(storage_->desc().levels);
  // The kept surface holds the storage, not this texture, so keeping it here makes no reference
  // cycle.
  ComPtr<IDirect3DSurface9>& kept = levels_[level];
  if (!kept) {
    const HRESULT made = LevelSurface(storage_, 0, level, kept.put());
    if (FAILED(made)) return made;
  }
  // One reference stays with `levels_`; this one is for the caller to release.
  kept->AddRef();
  *surface = kept.get();
  return D3D_OK;
}

HRESULT GlTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked,
                            const platform::win::RECT* rect, uint32_t flags) {
  return storage_->Lock(0, level, locked, rect, flags);
}

HRESULT GlTexture::UnlockRect(uint32_t level) { return storage_->Unlock(0, level); }

HRESULT GlTexture::AddDirtyRect(const platform::win::RECT* rect) {
  return storage_->AddDirtyRect(0, rect);
}

HRESULT GlCubeTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
  return LevelDesc(*storage_, level, desc);
}

HRESULT GlCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level,
                                         IDirect3DSurface9** surface) {
  return LevelSurface(storage_, face, level, surface);
}

HRESULT GlCubeTexture::LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked,
                                const platform::win::RECT* rect, uint32_t flags) {
  return storage_->Lock(face, level, locked, rect, flags);
}

HRESULT GlCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) {
  return storage_->Unlock(face, level);
}

HRESULT GlCubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const platform::win::RECT* rect) {
  // The faces run from 0 to NEGATIVE_Z, so one upper bound is enough for the unsigned values.
  if (face > D3DCUBEMAP_FACE_NEGATIVE_Z) return D3DERR_INVALIDCALL;
  return storage_->AddDirtyRect(face, rect);
}

// Draws ask for every texture they sample: both kinds are final, so comparing the type is enough
// where a cast would search the hierarchy.
ResourceStorage* StorageOf(IDirect3DBaseTexture9* texture) {
  // Must come first: typeid of a dereferenced null pointer throws.
  if (!texture) return nullptr;
  const std::type_info& type = typeid(*texture);
  // The exact type is known here, so static_cast needs no further check. The pointer returned owns
  // nothing and lasts only as long as the storage does.
  if (type == typeid(GlTexture)) return static_cast<GlTexture*>(texture)->storage().get();
  if (type == typeid(GlCubeTexture)) return static_cast<GlCubeTexture*>(texture)->storage().get();
  return nullptr;
}

}  // namespace platform::gfx
