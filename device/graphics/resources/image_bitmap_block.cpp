#include <span>
#include <string>

#include "device/graphics/resources/image_cache.h"
#include "platform/image/image.h"
#include "platform/image/pixel_format.h"

namespace {

using platform::image::PixelFormat;

// A palettised file keeps alpha only when some entry it uses is not opaque.
bool PixelsHaveAlpha(const platform::image::ImageLevel& level) {
  for (uint32_t y = 0; y < level.height; ++y) {
    const uint8_t* row = level.bytes.data() + size_t{y} * level.pitch;
    for (uint32_t x = 0; x < level.width; ++x) {
      if (row[x * 4 + 3] != 0xFF) return true;
    }
  }
  return false;
}

}  // namespace

// The picture keeps its own kind of pixels: with alpha it becomes a 32-bit BMP with an alpha
// mask, without a 24-bit one. DDS files are handed on as they are (their levels, faces and
// block compression would be lost).
std::shared_ptr<const ImageBlock> DecodeToBitmapBlock(const void* data, uint32_t size) {
  if (!data || size == 0) return nullptr;
  const std::span<const uint8_t> file(static_cast<const uint8_t*>(data), size);
  platform::image::Image image;
  std::string error;
  if (!platform::image::DecodeImage(file, image, error)) return nullptr;
  if (image.info.fileFormat == platform::image::FileFormat::Dds ||
      image.format != PixelFormat::A8R8G8B8 || image.levels.empty()) {
    return nullptr;
  }
  const platform::image::ImageLevel& level = image.levels.front();
  const bool alpha = image.info.format == PixelFormat::P8
                         ? PixelsHaveAlpha(level)
                         : platform::image::HasAlpha(image.info.format);
  auto block = std::make_shared<ImageBlock>();
  const platform::image::BgraView view{level.width, level.height, level.pitch,
                                       level.bytes.data()};
  if (!platform::image::EncodeBmp(view, alpha, block->bytes, error)) return nullptr;
  return block;
}
