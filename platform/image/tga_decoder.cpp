#include "platform/image/byte_reader.h"
#include "platform/image/image_codecs.h"
#include "platform/image/pixel_format.h"

namespace platform::image {
namespace {

constexpr uint32_t kTrueColour = 2;
constexpr uint32_t kGrey = 3;
constexpr uint32_t kRle = 8;  // added to the type for run-length data

struct TgaHeader {
  uint32_t type = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bits = 0;
  uint32_t alphaBits = 0;
  bool rightToLeft = false;
  bool topDown = false;
  size_t dataOffset = 0;
};

// Header (18 bytes, little-endian):
//    0  id length           1  colour map type (0 none, 1 present but unused here)
//    2  image type: 2 true colour, 3 grey, 10 and 11 the same run-length encoded
//    3  first colour map entry u16    5  colour map length u16    7  colour map entry bits
//    8  x origin u16       10  y origin u16      12  width u16      14  height u16
//   16  bits per pixel (grey 8; true colour 16, 24, 32)
//   17  descriptor: bits 0-3 alpha bits, bit 4 rows right to left, bit 5 rows top to bottom
// Then the id, the colour map and the pixels (B, G, R[, A]; 16 bits: A1R5G5B5 words).
bool ReadHeader(std::span<const uint8_t> file, TgaHeader& h, std::string& error) {
  const uint8_t* p = file.data();
  if (file.size() < 18)
    return Fail(error, "not a known image file (%zu bytes, shorter than a TGA header)", file.size());
  const uint32_t idLength = p[0];
  const uint32_t mapType = p[1];
  h.type = p[2];
  const uint32_t mapLength = ReadU16(p + 5);
  const uint32_t mapBits = p[7];
  h.width = ReadU16(p + 12);
  h.height = ReadU16(p + 14);
  h.bits = p[16];
  const uint32_t descriptor = p[17];
  h.alphaBits = descriptor & 15;
  h.rightToLeft = descriptor & 0x10;
  h.topDown = descriptor & 0x20;

  if (mapType > 1) return Fail(error, "not a known image file (TGA colour map type %u)", mapType);
  const uint32_t base = h.type & ~kRle;
  if (base != kTrueColour && base != kGrey)
    return Fail(error, "not a known image file (TGA image type %u)", h.type);
  if (base == kGrey && h.bits != 8) return Fail(error, "TGA: grey image of %u bits per pixel", h.bits);
  if (base == kTrueColour && h.bits != 16 && h.bits != 24 && h.bits != 32)
    return Fail(error, "TGA: %u bits per pixel", h.bits);
  if (!CheckImageSize("TGA", h.width, h.height, error)) return false;

  const uint64_t mapBytes = mapType ? uint64_t{mapLength} * ((mapBits + 7) / 8) : 0;
  const uint64_t offset = 18 + uint64_t{idLength} + mapBytes;
  if (offset > file.size())
    return Fail(error, "TGA: id and colour map (%llu bytes) run past the end (%zu bytes)",
                static_cast<unsigned long long>(offset - 18), file.size());
  h.dataOffset = static_cast<size_t>(offset);
  if (!(h.type & kRle)) {
    const uint64_t needed = uint64_t{h.width} * h.height * (h.bits / 8);
    if (needed > file.size() - h.dataOffset)
      return Fail(error, "TGA: %u x %u pixels need %llu bytes, %zu present", h.width, h.height,
                  static_cast<unsigned long long>(needed), file.size() - h.dataOffset);
  }
  return true;
}

PixelFormat OwnFormat(const TgaHeader& h) {
  switch (h.bits) {
    case 8: return PixelFormat::L8;
    case 16: return h.alphaBits ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5;
    case 24: return PixelFormat::R8G8B8;
    default: return h.alphaBits ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  }
}

}  // namespace

bool ReadTga(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error) {
  TgaHeader h;
  if (!ReadHeader(file, h, error)) return false;
  info = ImageInfo{};
  info.width = h.width;
  info.height = h.height;
  info.format = OwnFormat(h);
  info.fileFormat = FileFormat::Tga;
  if (!image) return true;

  StartBgraImage(*image, info);
  ImageLevel& level = image->levels[0];
  const uint32_t pixelBytes = h.bits / 8;
  const uint64_t total = uint64_t{h.width} * h.height;
  const PixelFormat layout = info.format;
  auto place = [&](uint64_t n, const uint8_t* pixel) {
    const uint32_t row = static_cast<uint32_t>(n / h.width);
    const uint32_t column = static_cast<uint32_t>(n % h.width);
    const uint32_t y = h.topDown ? row : h.height - 1 - row;
    const uint32_t x = h.rightToLeft ? h.width - 1 - column : column;
    RowToBgra(layout, pixel, 1, level.bytes.data() + size_t{level.pitch} * y + size_t{x} * 4);
  };

  size_t at = h.dataOffset;
  if (!(h.type & kRle)) {
    for (uint64_t n = 0; n < total; ++n, at += pixelBytes) place(n, file.data() + at);
    return true;
  }
  // Run-length packets: a header byte (bit 7 set: one pixel repeated, clear: literal pixels;
  // bits 0-6: count - 1), then the pixel or pixels. Packets may run across rows.
  uint64_t n = 0;
  while (n < total) {
    if (at >= file.size()) return Fail(error, "TGA: run-length data ends after %llu of %llu pixels",
                                       static_cast<unsigned long long>(n),
                                       static_cast<unsigned long long>(total));
    const uint32_t packet = file[at++];
    const uint32_t count = (packet & 0x7F) + 1;
    if (count > total - n)
      return Fail(error, "TGA: run-length packet of %u pixels overruns the image at pixel %llu",
                  count, static_cast<unsigned long long>(n));
    const size_t bytes = packet & 0x80 ? pixelBytes : size_t{count} * pixelBytes;
    if (file.size() - at < bytes) return Fail(error, "TGA: run-length packet cut short");
    for (uint32_t i = 0; i < count; ++i, ++n)
      place(n, file.data() + at + (packet & 0x80 ? 0 : size_t{i} * pixelBytes));
    at += bytes;
  }
  return true;
}

}  // namespace platform::image
