#pragma once
// The bytes of an image file that texture loads start from: either the file's own bytes or a
// decoded copy held by the image cache (kept alive by this record even when the cache drops it).
#include <cstdint>
#include <memory>
#include <vector>

// One decoded picture of the image cache: a whole BMP file in memory.
struct ImageBlock {
  std::vector<uint8_t> bytes;
};

struct ImageBytes {
  ImageBytes() = default;
  ImageBytes(ImageBytes&& other) noexcept;
  ImageBytes& operator=(ImageBytes&& other) noexcept;
  ImageBytes(const ImageBytes&) = delete;
  ImageBytes& operator=(const ImageBytes&) = delete;
  ~ImageBytes() { Release(); }

  // Frees the file's bytes and drops the cache reference; the record is empty afterwards.
  void Release();

  const uint8_t* data() const { return fileData ? fileData : blockData; }
  bool empty() const { return size == 0 || data() == nullptr; }

  uint8_t* fileData = nullptr;  // from LoadWholeFile, freed with std::free
  std::shared_ptr<const ImageBlock> cacheRef;
  uint32_t size = 0;
  const uint8_t* blockData = nullptr;  // into cacheRef's bytes
};

// Reads the image file `name` (narrow, code page 932): through the image cache when `useCache`,
// else straight from the file. `out` is empty when the file cannot be read.
void ReadImageBytes(const char* name, bool useCache, ImageBytes* out);

// Whether texture loads of files go through the cache now: the cache is enabled and the
// bypass flag is clear.
bool ImageCacheInUse();
