/*
 * Holds on to the last reference of textures that can be found by name, in a fixed array ordered
 * from oldest to newest. ReleaseKeepingTexture first empties the set if the device generation has
 * changed, then either releases the texture or makes room and appends it.
 */
#include "device/graphics/resources/kept_textures.h"

#include <array>

#include "device/graphics/application/device_lock.h"
#include "device/graphics/resources/d3d_texture.h"
#include "platform/gfx/device/device_generation.h"

namespace {

// A fixed array: keeping and letting go happen while effects run and must not touch the heap.
struct KeptSet {
  std::array<D3DTexture*, kKeptTextureLimit> textures{};  // oldest first
  std::array<uint64_t, kKeptTextureLimit> sizes{};         // as counted when kept
  size_t count = 0;
  uint64_t bytes = 0;
  uint64_t generation = 0;
};

KeptSet& Kept() {
  static KeptSet kept;
  return kept;
}

// Level 0 at four bytes a texel; close enough to bound what the set holds on to.
uint64_t BytesOf(const D3DTexture& texture) {
  return uint64_t{texture.texWidth} * texture.texHeight * 4;
}

void DropOldest(KeptSet& kept) {
  D3DTexture* oldest = kept.textures[0];
  // The size recorded at keeping time is subtracted, so the total stays right even if the
  // texture's dimensions have changed since.
  kept.bytes -= kept.sizes[0];
  for (size_t i = 1; i < kept.count; ++i) {
    kept.textures[i - 1] = kept.textures[i];
    kept.sizes[i - 1] = kept.sizes[i];
  }
  kept.textures[--kept.count] = nullptr;
  // Released last, once the array and totals are consistent again.
  oldest->Release();
}

void DropAll(KeptSet& kept) {
  while (kept.count > 0) DropOldest(kept);
}

}  // namespace

void ForgetKeptTexturesOfOldDevices() {
  DeviceLockGuard lock(g_DeviceLock);
  KeptSet& kept = Kept();
  const uint64_t now = platform::gfx::DeviceGeneration();
  if (kept.generation == now) return;
  DropAll(kept);
  kept.generation = now;
}

void ReleaseKeepingTexture(D3DTexture* texture) {
  if (texture == nullptr) return;
  DeviceLockGuard lock(g_DeviceLock);
  // This takes the device lock again on the same thread, so the lock must be recursive.
  ForgetKeptTexturesOfOldDevices();
  const bool findable = !texture->key.empty() && (texture->flags & D3DTexture::kFlagPrivate) == 0;
  const uint64_t size = BytesOf(*texture);
  if (texture->refCount > 1 || !findable || size > kKeptTextureByteLimit) {
    texture->Release();
    return;
  }
  KeptSet& kept = Kept();
  // A 2048 by 2048 texture counts as 16 MiB, so two fill the byte bound and a third pushes out the
  // oldest.
  while (kept.count > 0 &&
         (kept.count == kKeptTextureLimit || kept.bytes + size > kKeptTextureByteLimit)) {
    DropOldest(kept);
  }
  // No AddRef is needed, because the caller's reference passes to the set.
  kept.textures[kept.count] = texture;
  kept.sizes[kept.count++] = size;
  kept.bytes += size;
}

void ClearKeptTextures() {
  DeviceLockGuard lock(g_DeviceLock);
  DropAll(Kept());
}

size_t KeptTextureCount() { return Kept().count; }
uint64_t KeptTextureBytes() { return Kept().bytes; }
