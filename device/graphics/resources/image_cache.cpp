/*
 * Serves decoded pictures from a map shared by the whole process and keeps their total size near a
 * byte budget. A read looks up the lower-cased name; on a miss it loads and decodes the file,
 * evicts old entries, stores the result and hands out a shared reference. The map, the byte count
 * and the budget are touched only under the device lock.
 */
#include "device/graphics/resources/image_cache.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "vlib/text/cp932_case.h"
#include "device/graphics/application/device_lock.h"
#include "platform/clock/elapsed_time.h"
#include "vlib/files/file_layer.h"

uint8_t g_ImageCacheBypass = 0;

namespace {

constexpr int32_t kLargeBudget = 0x20000000;
constexpr int32_t kSmallBudget = 0x10000000;
constexpr int32_t kLeastBudget = 0x8000000;
constexpr uint64_t kLargeAddressSpace = 0xA0000000;

struct CacheEntry {
  std::shared_ptr<const ImageBlock> holder;
  double lastUse = 0.0;
};

struct ImageCache {
  std::unordered_map<std::string, CacheEntry> entries;
  // 64-bit so that one oversized picture beside the budget cannot overflow the sum.
  int64_t usedBytes = 0;
  int32_t budgetBytes = kLeastBudget;
  bool enabled = true;
};

ImageCache& Cache() {
  static ImageCache cache;
  return cache;
}

void HandOut(const std::shared_ptr<const ImageBlock>& holder, ImageBytes* out) {
  out->cacheRef = holder;
  // The cast loses nothing, because ReadCachedImage does not store pictures above UINT32_MAX
  // bytes.
  out->size = static_cast<uint32_t>(holder->bytes.size());
  out->blockData = holder->bytes.data();
}

// Removes least recently used entries until `incoming` more bytes fit or the cache is empty.
void MakeRoom(ImageCache& cache, int64_t incoming) {
  // With a budget of 134217728, 120000000 bytes used and 20000000 incoming, entries go until at
  // most 114217728 remain. A picture larger than the whole budget empties the cache and is still
  // stored afterwards.
  while (cache.budgetBytes < cache.usedBytes + incoming && !cache.entries.empty()) {
    auto oldest = cache.entries.begin();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    cache.usedBytes -= static_cast<int64_t>(oldest->second.holder->bytes.size());
    cache.entries.erase(oldest);
  }
  if (cache.entries.empty()) cache.usedBytes = 0;
}

}  // namespace

void ReadCachedImage(const char* name, ImageBytes* out) {
  if (!out) return;
  out->Release();
  if (!name) return;
  DeviceLockGuard lock(g_DeviceLock);
  ImageCache& cache = Cache();
  std::string key = LowerCaseCp932(name);
  if (auto hit = cache.entries.find(key); hit != cache.entries.end()) {
    hit->second.lastUse = GetElapsedTime();
    HandOut(hit->second.holder, out);
    return;
  }

  uint32_t fileSize = 0;
  // Loading and decoding happen with the lock held, so a second thread asking for the same picture
  // waits and then finds it cached.
  void* fileData = LoadWholeFile(name, &fileSize, 0);
  if (!fileData) return;
  std::shared_ptr<const ImageBlock> holder = DecodeToBitmapBlock(fileData, fileSize);
  // The file's own bytes go to the caller, who now owns them, and nothing is cached, so the next
  // request reads the file again.
  if (!holder || holder->bytes.empty() || holder->bytes.size() > UINT32_MAX) {
    out->fileData = static_cast<uint8_t*>(fileData);
    out->size = fileSize;
    return;
  }
  std::free(fileData);

  const auto n = static_cast<int64_t>(holder->bytes.size());
  // Room is made before the insertion, so the new picture cannot be chosen for eviction itself.
  MakeRoom(cache, n);
  cache.entries[std::move(key)] = CacheEntry{holder, GetElapsedTime()};
  cache.usedBytes += n;
  HandOut(holder, out);
}

void ClearImageCache() {
  DeviceLockGuard lock(g_DeviceLock);
  ImageCache& cache = Cache();
  cache.entries.clear();
  cache.usedBytes = 0;
}

int32_t ImageCacheBudgetFor(uint64_t totalPhysical, uint64_t totalVirtual) {
  int64_t budget = totalVirtual >= kLargeAddressSpace ? kLargeBudget : kSmallBudget;
  // 2 GiB of physical memory allows 256 MiB. 512 MiB would allow only 64 MiB, which the next step
  // raises to 128 MiB. The inner minimum keeps the cast to a signed type from going negative.
  budget = std::min<int64_t>(budget, static_cast<int64_t>(std::min<uint64_t>(
                                         totalPhysical / 8, static_cast<uint64_t>(INT64_MAX))));
  return static_cast<int32_t>(std::max<int64_t>(budget, kLeastBudget));
}

int32_t large_memory = 0;

bool IsLargeMemory(uint64_t totalPhysical) { return totalPhysical >= 0x40000000u; }

void InitImageCacheBudget(uint64_t totalPhysical) {
  large_memory = IsLargeMemory(totalPhysical) ? 1 : 0;
  // A 64-bit process has far more than 2.5 GiB of address space.
  constexpr uint64_t kAddressSpace = uint64_t(1) << 47;
  // This address space selects the 512 MiB ceiling, so physical memory alone decides, and 4 GiB or
  // more reaches it.
  SetImageCacheBudget(ImageCacheBudgetFor(totalPhysical, kAddressSpace));
}

void SetImageCacheBudget(int32_t bytes) {
  DeviceLockGuard lock(g_DeviceLock);
  // A lower budget evicts nothing by itself; entries go when the next decoded picture needs room.
  Cache().budgetBytes = bytes;
}

void SetImageCacheEnabled(bool enabled) {
  DeviceLockGuard lock(g_DeviceLock);
  // Disabling leaves stored pictures in place until ClearImageCache is called.
  Cache().enabled = enabled;
}

bool ImageCacheEnabled() {
  DeviceLockGuard lock(g_DeviceLock);
  return Cache().enabled;
}

ImageCacheStats GetImageCacheStats() {
  DeviceLockGuard lock(g_DeviceLock);
  const ImageCache& cache = Cache();
  return ImageCacheStats{cache.entries.size(), cache.usedBytes, cache.budgetBytes};
}
