/*
 * Chooses a container reader from the first bytes of a file and runs it, either for the headers
 * alone or for the pixels too. Both entry points let the reader fill local objects and hand them
 * over only on success, so a failed read leaves the caller's image or info as it was. The size
 * check and the image set-up are shared helpers that readers call.
 */
#include <cstring>

#include "platform/image/byte_reader.h"
#include "platform/image/image_codecs.h"

namespace platform::image {
namespace {

using Reader = bool (*)(std::span<const uint8_t>, ImageInfo&, Image*, std::string&);

// Each test checks the length before touching the bytes, so very short files fall through to
// ReadTga.
Reader PickReader(std::span<const uint8_t> file) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return ReadBmp;
  if (file.size() >= 8 && std::memcmp(file.data(), kPng, 8) == 0) return ReadPng;
  if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) return ReadJpeg;
  if (file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0) return ReadDds;
  return ReadTga;  // TGA has no signature
}

}  // namespace

bool CheckImageSize(const char* what, uint64_t width, uint64_t height, std::string& error) {
  if (width == 0 || height == 0)
    return Fail(error, "%s: empty image (%llu x %llu)", what, static_cast<unsigned long long>(width),
                static_cast<unsigned long long>(height));
  // The sides are tested first, so the product cannot overflow. 16384 x 4096 is exactly the pixel
  // limit and passes; 16384 x 16384 does not.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    return Fail(error, "%s: image of %llu x %llu pixels is larger than allowed", what,
                static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
  return true;
}

// Expects a size that passed CheckImageSize: the pitch is then at most 16384 * 4 = 65536 bytes.
// Levels from earlier use are replaced.
void StartBgraImage(Image& image, const ImageInfo& info) {
  image.info = info;
  image.format = PixelFormat::A8R8G8B8;
  image.faces = 1;
  image.mipLevels = 1;
  image.levels.assign(1, ImageLevel{});
  ImageLevel& level = image.levels[0];
  level.width = info.width;
  level.height = info.height;
  level.pitch = info.width * 4;
  level.bytes.assign(size_t{level.pitch} * info.height, 0);
}

bool ReadImageInfo(std::span<const uint8_t> file, ImageInfo& info, std::string& error) {
  if (file.empty()) return Fail(error, "no image data");
  ImageInfo read;
  // The null image asks the reader for headers only.
  if (!PickReader(file)(file, read, nullptr, error)) return false;
  info = read;
  return true;
}

bool DecodeImage(std::span<const uint8_t> file, Image& image, std::string& error) {
  if (file.empty()) return Fail(error, "no image data");
  Image decoded;
  ImageInfo info;
  if (!PickReader(file)(file, info, &decoded, error)) return false;
  image = std::move(decoded);
  return true;
}

}  // namespace platform::image
