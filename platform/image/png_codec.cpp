/*
 * Turns PNG bytes into a BGRA image and BGRA pixels into PNG bytes through libpng's simplified
 * API. Reading has two stages, the header first and then the pixels if the caller passes an image;
 * info describes the file's own channels even though the pixels are delivered as BGRA. Both
 * directions check the size before a pixel buffer is set up, and failures come back as false with
 * a text in error.
 */
#include <png.h>

#include <cstring>

#include "platform/image/byte_reader.h"
#include "platform/image/image_codecs.h"

namespace platform::image {
namespace {

// Frees libpng's state on every path out.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
};

}  // namespace

// The signature and the IHDR chunk are read by libpng; the pixels arrive as 8-bit B, G, R, A.
bool ReadPng(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, file.data(), file.size()))
    return Fail(error, "PNG: %s", png.image.message);
  if (!CheckImageSize("PNG", png.image.width, png.image.height, error)) return false;
  // Until it is overwritten below, format holds the file's own layout; a grey PNG with alpha is
  // reported as A8L8.
  const uint32_t flags = png.image.format;
  info = ImageInfo{};
  info.width = png.image.width;
  info.height = png.image.height;
  info.fileFormat = FileFormat::Png;
  if (flags & PNG_FORMAT_FLAG_COLOR)
    info.format = flags & PNG_FORMAT_FLAG_ALPHA ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  else
    info.format = flags & PNG_FORMAT_FLAG_ALPHA ? PixelFormat::A8L8 : PixelFormat::L8;
  if (!image) return true;

  StartBgraImage(*image, info);
  png.image.format = PNG_FORMAT_BGRA;
  ImageLevel& level = image->levels[0];
  // The stride counts components, which are one byte each here, so the pitch in bytes serves
  // unchanged.
  if (!png_image_finish_read(&png.image, nullptr, level.bytes.data(),
                             static_cast<png_int_32>(level.pitch), nullptr))
    return Fail(error, "PNG: %s", png.image.message);
  return true;
}

bool EncodePng(const BgraView& pixels, bool alpha, std::vector<uint8_t>& out, std::string& error) {
  if (!CheckImageSize("PNG", pixels.width, pixels.height, error)) return false;
  if (pixels.pitch < pixels.width * 4) return Fail(error, "PNG: row pitch %u too small", pixels.pitch);
  PngImage png;
  png.image.width = pixels.width;
  png.image.height = pixels.height;
  png.image.format = PNG_FORMAT_BGRA;
  // The simplified writer takes no filler byte, so opaque rows are packed to B, G, R first.
  std::vector<uint8_t> rgb;
  const void* rows = pixels.bytes;
  png_int_32 stride = static_cast<png_int_32>(pixels.pitch);
  if (!alpha) {
    png.image.format = PNG_FORMAT_BGR;
    // Rows are packed without padding: 5 x 2 pixels take 5 x 3 x 2 = 30 bytes with a stride of 15.
    rgb.resize(size_t{pixels.width} * 3 * pixels.height);
    for (uint32_t y = 0; y < pixels.height; ++y) {
      const uint8_t* s = pixels.bytes + size_t{pixels.pitch} * y;
      uint8_t* d = rgb.data() + size_t{pixels.width} * 3 * y;
      for (uint32_t x = 0; x < pixels.width; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
    rows = rgb.data();
    stride = static_cast<png_int_32>(pixels.width * 3);
  }
  png_alloc_size_t size = 0;
  // Without a buffer this call just works out the size; the second one writes and sets size to the
  // bytes used.
  if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, rows, stride, nullptr))
    return Fail(error, "PNG: %s", png.image.message);
  out.resize(size);
  if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, rows, stride, nullptr))
    return Fail(error, "PNG: %s", png.image.message);
  out.resize(size);
  return true;
}

}  // namespace platform::image
