#pragma once
// The process-wide cache of decoded pictures: each image file read through it is decoded once
// and kept as an uncompressed BMP, keyed by its lower-cased name, within a byte budget that
// evicts the least recently used pictures first. Every operation runs under the device lock.
#include <cstdint>
#include <memory>

#include "device/graphics/resources/image_bytes.h"

// The cached read: a hit shares the cached picture; a miss reads the file and caches its
// decoded copy, or hands on the file's own bytes when it cannot be decoded.
void ReadCachedImage(const char* name, ImageBytes* out);

// The image re-encoded as a BMP file in memory (first frame only); null on any failure.
std::shared_ptr<const ImageBlock> DecodeToBitmapBlock(const void* data, uint32_t size);

// Drops every entry; pictures still held by ImageBytes records stay alive until released.
void ClearImageCache();

// The budget for a machine with `totalPhysical` bytes of memory and `totalVirtual` bytes of
// address space: 512 MiB (256 MiB below 2.5 GiB of address space), at most an eighth of
// physical memory, never less than 128 MiB.
int32_t ImageCacheBudgetFor(uint64_t totalPhysical, uint64_t totalVirtual);
// Sets the budget and large_memory for this machine's physical memory; called once at start-up
// before any load.
void InitImageCacheBudget(uint64_t totalPhysical);

// 1 when the machine has at least 1 GiB of physical memory; the texture loader and the
// graphics settings consult it. 0 until InitImageCacheBudget ran.
extern int32_t large_memory;
bool IsLargeMemory(uint64_t totalPhysical);
// Tests and start-up may set the budget directly.
void SetImageCacheBudget(int32_t bytes);

// The app passes the "EnableImageCache" setting here at start-up and when it changes.
void SetImageCacheEnabled(bool enabled);
bool ImageCacheEnabled();

// Raised by the scenario player around loads that must not go through the cache.
extern uint8_t g_ImageCacheBypass;

// What the cache holds now (under the device lock); for tests and diagnostics.
struct ImageCacheStats {
  size_t entries = 0;
  int64_t usedBytes = 0;
  int32_t budgetBytes = 0;
};
ImageCacheStats GetImageCacheStats();
