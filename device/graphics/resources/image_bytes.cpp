/*
 * Moves, frees and fills the record of image bytes that texture loads start from. ReadImageBytes
 * empties the record first, then lets the cache fill it or takes ownership of the loaded file.
 */
#include "device/graphics/resources/image_bytes.h"

#include <cstdlib>
#include <utility>

#include "device/graphics/resources/image_cache.h"
#include "vlib/files/file_layer.h"

// Clearing the source's pointers leaves its destructor nothing to free, so the file buffer has one
// owner.
ImageBytes::ImageBytes(ImageBytes&& other) noexcept
    : fileData(std::exchange(other.fileData, nullptr)),
      cacheRef(std::move(other.cacheRef)),
      size(std::exchange(other.size, 0)),
      blockData(std::exchange(other.blockData, nullptr)) {}

ImageBytes& ImageBytes::operator=(ImageBytes&& other) noexcept {
  if (this != &other) {
    Release();
    fileData = std::exchange(other.fileData, nullptr);
    cacheRef = std::move(other.cacheRef);
    size = std::exchange(other.size, 0);
    blockData = std::exchange(other.blockData, nullptr);
  }
  return *this;
}

void ImageBytes::Release() {
  blockData = nullptr;
  cacheRef.reset();
  // Freeing null does nothing, so Release can be called repeatedly.
  std::free(std::exchange(fileData, nullptr));
  size = 0;
}

void ReadImageBytes(const char* name, bool useCache, ImageBytes* out) {
  if (!out) return;
  out->Release();
  if (useCache) {
    ReadCachedImage(name, out);
    return;
  }
  uint32_t size = 0;
  void* data = LoadWholeFile(name, &size, 0);
  if (!data) return;
  out->fileData = static_cast<uint8_t*>(data);
  out->size = size;
}

bool ImageCacheInUse() { return ImageCacheEnabled() && g_ImageCacheBypass == 0; }
