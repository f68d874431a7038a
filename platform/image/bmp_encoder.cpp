#include <cstring>

#include "platform/image/byte_reader.h"
#include "platform/image/image_codecs.h"

namespace platform::image {

// Writes the layout ReadBmp reads: the 14-byte file header, then a 40-byte BITMAPINFOHEADER
// (24 bits, BI_RGB) or a 108-byte BITMAPV4HEADER (32 bits, BI_BITFIELDS with the alpha mask
// 0xFF000000 and colour space "sRGB"), then the rows bottom to top, each padded to 4 bytes.
bool EncodeBmp(const BgraView& pixels, bool alpha, std::vector<uint8_t>& out, std::string& error) {
  if (!CheckImageSize("BMP", pixels.width, pixels.height, error)) return false;
  if (pixels.pitch < pixels.width * 4) return Fail(error, "BMP: row pitch %u too small", pixels.pitch);
  const uint32_t bits = alpha ? 32 : 24;
  const uint32_t headerSize = alpha ? 108 : 40;
  const uint32_t offset = 14 + headerSize;
  const uint32_t stride = (pixels.width * bits + 31) / 32 * 4;
  const uint64_t imageBytes = uint64_t{stride} * pixels.height;
  if (offset + imageBytes > 0xFFFFFFFFu) return Fail(error, "BMP: image too large for the format");

  out.assign(static_cast<size_t>(offset + imageBytes), 0);
  uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  WriteU32(p + 2, static_cast<uint32_t>(out.size()));
  WriteU32(p + 10, offset);
  WriteU32(p + 14, headerSize);
  WriteU32(p + 18, pixels.width);
  WriteU32(p + 22, pixels.height);
  WriteU16(p + 26, 1);
  WriteU16(p + 28, bits);
  WriteU32(p + 30, alpha ? 3 : 0);
  WriteU32(p + 34, static_cast<uint32_t>(imageBytes));
  if (alpha) {
    WriteU32(p + 54, 0x00FF0000);
    WriteU32(p + 58, 0x0000FF00);
    WriteU32(p + 62, 0x000000FF);
    WriteU32(p + 66, 0xFF000000);
    std::memcpy(p + 70, "BGRs", 4);  // LCS_sRGB as a little-endian word
  }
  for (uint32_t y = 0; y < pixels.height; ++y) {
    const uint8_t* s = pixels.bytes + size_t{pixels.pitch} * y;
    uint8_t* d = p + offset + size_t{stride} * (pixels.height - 1 - y);
    if (alpha) {
      std::memcpy(d, s, size_t{pixels.width} * 4);
      continue;
    }
    for (uint32_t x = 0; x < pixels.width; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
  }
  return true;
}

}  // namespace platform::image
