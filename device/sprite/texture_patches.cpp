/*
 * Checks the arguments of texture patch requests and passes them on to the texture, which does the
 * reading, painting and storing.
 */
#include "device/sprite/texture_patches.h"

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/application/device_lock.h"

HRESULT PatchTextureFromFile(D3DTexture* texture, const char* path, int32_t x, int32_t y) {
  if (!texture || !path) return E_FAIL;
  // Loader threads share textures: the paint must not race their uploads.
  DeviceLockGuard lock(g_DeviceLock);
  return texture->LoadAt(path, x, y);
}

HRESULT PreloadTexturePatch(D3DTexture* texture, const char* path, int32_t x, int32_t y) {
  if (!texture || !path) return E_FAIL;
  return texture->AddPiece(path, x, y);
}

HRESULT ApplyTexturePatch(D3DTexture* texture, const void* bytes, uint32_t size, const platform::win::RECT& rect) {
  // Bad input is turned away before the device lock is taken.
  if (!texture || !bytes || size == 0) return E_FAIL;
  DeviceLockGuard lock(g_DeviceLock);
  return texture->Load(bytes, size, &rect);
}

int32_t PreloadedPatchCount(const D3DTexture* texture) {
  if (!texture) return 0;
  // The guard lives until the function returns, so the list is measured while the lock is held.
  DeviceLockGuard lock(g_DeviceLock);
  return static_cast<int32_t>(texture->pieces.size());
}
