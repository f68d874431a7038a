// Image files: any bytes must decode or fail with a reason, and what decodes must agree with the
// header reader and survive the DDS writer and reader unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::image;
  const std::span<const uint8_t> file(data, size);
  ImageInfo info;
  std::string error;
  const bool known = ReadImageInfo(file, info, error);
  if (!known && error.empty()) std::abort();

  Image image;
  if (!DecodeImage(file, image, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!known || info.width != image.info.width || info.height != image.info.height) std::abort();
  if (image.levels.size() != size_t{image.faces} * image.mipLevels) std::abort();

  std::vector<uint8_t> written;
  if (!EncodeDds(image, written, error)) std::abort();
  Image again;
  if (!DecodeImage(written, again, error)) std::abort();
  for (size_t i = 0; i < image.levels.size(); ++i) {
    if (again.levels[i].bytes != image.levels[i].bytes) std::abort();
  }
  return 0;
}
