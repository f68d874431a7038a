#pragma once
// Plain and cube textures of the device over a ResourceStorage. They stay valid objects after
// their device is gone; locks then fail.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/resources/resource_storage.h"
#include "platform/gfx/d3d9/texture.h"

namespace platform::gfx {

class GlTexture final : public IDirect3DTexture9 {
 public:
  explicit GlTexture(std::shared_ptr<ResourceStorage> storage) : storage_(std::move(storage)) {}

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  uint32_t GetLevelCount() override { return storage_->desc().levels; }
  void GenerateMipSubLevels() override { storage_->RegenerateMips(); }
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const platform::win::RECT* rect,
                   uint32_t flags) override;
  HRESULT UnlockRect(uint32_t level) override;
  HRESULT AddDirtyRect(const platform::win::RECT* rect) override;

  const std::shared_ptr<ResourceStorage>& storage() const { return storage_; }

 private:
  ~GlTexture() override = default;

  std::shared_ptr<ResourceStorage> storage_;
  // Each level's surface, made at its first request and handed out again after, as Direct3D
  // hands out the same surface: a render target set every frame costs no new object.
  std::mutex levelsLock_;
  std::vector<ComPtr<IDirect3DSurface9>> levels_;
};

class GlCubeTexture final : public IDirect3DCubeTexture9 {
 public:
  explicit GlCubeTexture(std::shared_ptr<ResourceStorage> storage)
      : storage_(std::move(storage)) {}

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  uint32_t GetLevelCount() override { return storage_->desc().levels; }
  void GenerateMipSubLevels() override { storage_->RegenerateMips(); }
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level,
                            IDirect3DSurface9** surface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked,
                   const platform::win::RECT* rect, uint32_t flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) override;
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const platform::win::RECT* rect) override;

  const std::shared_ptr<ResourceStorage>& storage() const { return storage_; }

 private:
  ~GlCubeTexture() override = default;

  std::shared_ptr<ResourceStorage> storage_;
};

// The storage behind a texture of this layer; null for null or anything else.
ResourceStorage* StorageOf(IDirect3DBaseTexture9* texture);

}  // namespace platform::gfx
