/*
 * Loads textures on demand and binds them to device stages. `bind` runs `prepare`, which asks the
 * source's `get` for a texture and keeps its device texture, so later binds skip the load.
 */
#include "device/graphics/drawing/graphic_texture.h"

#include <utility>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/application/device_lock.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"

namespace velkor::graphic {

void texture_t::prepare() {
  if (ready_) return;
  D3DTexture* texture = get();
  IDirect3DBaseTexture9* deviceTexture = texture != nullptr ? texture->texture.get() : nullptr;
  deviceTexture_ = ComPtr<IDirect3DBaseTexture9>::Share(deviceTexture);
  ready_ = deviceTexture != nullptr;
}

file_texture_t::file_texture_t(std::string fileName, uint32_t levels)
    : fileName_(std::move(fileName)), levels_(levels) {}

D3DTexture* file_texture_t::get() {
  if (texture_) return texture_.get();
  DeviceLockGuard lock(g_DeviceLock);
  const uint32_t savedLevels = g_TextureMipLevels;
  // The mip count reaches the loader through this global, so the device lock is held until the old
  // value is back, which happens before the result is looked at.
  g_TextureMipLevels = mipmap_enabled() ? levels_ : 1;
  D3DTexture* loaded = nullptr;
  const HRESULT hr = LoadTexture(fileName_.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &loaded);
  g_TextureMipLevels = savedLevels;
  if (SUCCEEDED(hr) && loaded != nullptr) {
    texture_ = std::shared_ptr<D3DTexture>(loaded, [](D3DTexture* texture) {
      D3DTexture::ReleaseSlot(&texture);
    });
  }
  // Null after a failed load; nothing is remembered, so the next call tries the file again.
  return texture_.get();
}

void texture_stage_t::bind(const texture_handle_t& texture) const {
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  if (!texture) {
    device->SetTexture(stage_, nullptr);
    return;
  }
  texture->prepare();
  const ComPtr<IDirect3DBaseTexture9> held =
      ComPtr<IDirect3DBaseTexture9>::Share(texture->device_texture());
  // If no device texture could be had, `held` is null and the stage ends up unbound.
  device->SetTexture(stage_, held.get());
}

}  // namespace velkor::graphic
