#pragma once
// A surface of the device over one face and level of a ResourceStorage: a texture level, a
// render target, a depth-stencil surface or an offscreen plain surface. Each GetSurfaceLevel
// gives a new object; all of them reach the same storage, which lives as long as any does.
#include <memory>

#include "platform/gfx/resources/resource_storage.h"
#include "platform/gfx/d3d9/surface.h"

namespace platform::gfx {

class GlResourceSurface final : public IDirect3DSurface9 {
 public:
  GlResourceSurface(std::shared_ptr<ResourceStorage> storage, uint32_t face, uint32_t level)
      : storage_(std::move(storage)), face_(face), level_(level) {}

  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  // Textures and plain surfaces lock their memory copy from any thread; lockable render
  // targets are read back (and written back at unlock) on the device's thread.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const platform::win::RECT* rect,
                   uint32_t flags) override;
  HRESULT UnlockRect() override;

  ResourceStorage& storage() const { return *storage_; }
  uint32_t face() const { return face_; }
  uint32_t level() const { return level_; }

 private:
  ~GlResourceSurface() override = default;

  std::shared_ptr<ResourceStorage> storage_;
  uint32_t face_;
  uint32_t level_;
};

}  // namespace platform::gfx
