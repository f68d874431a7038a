/*
 * Decodes plain, bit-field and run-length BMP files into 32-bit BGRA pixels. ReadBmp has
 * ReadHeader turn the first bytes into a BmpHeader and check it against the file size; a caller
 * that passes no image gets just the size and format. Otherwise the palette is loaded if there is
 * one, and DecodeRows or DecodeRle fills the first level. DecodeRows relies on the sizes and masks
 * ReadHeader has checked, so it must not run without it. The length of run-length data shows only
 * while decoding, so DecodeRle checks its bounds as it goes.
 */
#include <bit>

#include "platform/image/byte_reader.h"
#include "platform/image/image_codecs.h"

namespace platform::image {
namespace {

// Values of the compression field. A core header has no such field and keeps the default, kRgb.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitfields = 3;

// One colour mask as a position and a width, so that a component of a pixel can be cut out and
// scaled to a byte.
struct Channel {
  uint32_t shift = 0;
  uint32_t bits = 0;  // 0: the channel is absent

  // Scaled to 0-255, rounded; channels wider than 8 bits keep their top 8.
  uint8_t Read(uint32_t pixel, uint8_t absent) const {
    if (bits == 0) return absent;
    // Shifting by 32 is undefined, so a full-width mask takes 0 - 1, which is all ones.
    uint32_t value = pixel >> shift & ((bits >= 32 ? 0u : 1u << bits) - 1);
    uint32_t width = bits;
    if (width > 8) {
      // Ten bits of 1023 become 1023 >> 2 = 255.
      value >>= width - 8;
      width = 8;
    }
    const uint32_t max = (1u << width) - 1;
    // Adding half of max rounds to nearest: for five bits, 16 gives (16 * 255 + 15) / 31 = 132,
    // and 31 gives 255.
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
  }
};

// A mask is one run when its lowest bit plus its bit count lands just above its highest bit.
// 0x07E0 has shift 5 and 6 bits, and 5 + 6 = 11 matches; 0x0F0F has 8 bits from 0 but ends at 12,
// so it is refused.
bool MakeChannel(uint32_t mask, const char* name, Channel& channel, std::string& error) {
  if (mask == 0) {
    // An absent channel is no fault: Read then returns the substitute its caller gives.
    channel = {};
    return true;
  }
  const uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
  const uint32_t bits = static_cast<uint32_t>(std::popcount(mask));
  if (shift + bits != 32 - static_cast<uint32_t>(std::countl_zero(mask)))
    return Fail(error, "BMP: %s mask 0x%08X is not one run of bits", name, mask);
  channel = {shift, bits};
  return true;
}

// What the decoders need from either header family, in one form. Offsets count from the start of
// the file, and height is positive with the row order held apart in topDown.
struct BmpHeader {
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool topDown = false;
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  // For 1, 4 and 8 bits ReadHeader replaces a 0 here with the number of colours to load.
  uint32_t colorsUsed = 0;
  // All zero for 24-bit and palette images, whose pixels are not read through masks.
  uint32_t masks[4] = {};  // red, green, blue, alpha
  uint32_t paletteOffset = 0;
  uint32_t paletteEntryBytes = 4;
};

// Names the stored layout for ImageInfo only. Decoding goes by the masks themselves, so this
// choice does not affect the pixels.
PixelFormat OwnFormat(const BmpHeader& h) {
  if (h.bits <= 8) return PixelFormat::P8;
  if (h.bits == 24) return PixelFormat::R8G8B8;
  if (h.bits == 32) return h.masks[3] ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  if (h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F) return PixelFormat::R5G6B5;
  if (h.masks[3] == 0xF000) return PixelFormat::A4R4G4B4;
  return h.masks[3] ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5;
}

// File header (14 bytes, little-endian):
//    0  "BM"               2  file size (not used)     6  two reserved words
//   10  offset of the pixel data from the start of the file
// Info header at 14, starting with its own size:
//   12 (OS/2 core):  18 width u16   20 height u16   22 planes (1)   24 bits per pixel;
//                    3-byte palette entries (B, G, R)
//   40/52/56/108/124: 18 width i32 (> 0)   22 height i32 (negative: rows top to bottom)
//                    26 planes (1)   28 bits per pixel (1, 4, 8, 16, 24, 32)   30 compression
//                    34 image size   38, 42 resolution   46 colours used   50 colours important
//                    54 red, 58 green, 62 blue mask (in headers of 52 bytes and more; after a
//                    40-byte header when the compression is BI_BITFIELDS)   66 alpha mask (56+)
//                    4-byte palette entries (B, G, R, unused)
// The palette follows the header (and the masks following a 40-byte header).
bool ReadHeader(std::span<const uint8_t> file, BmpHeader& h, std::string& error) {
  const uint8_t* p = file.data();
  // 18 bytes cover the file header and the info header's own size, the two things read before that
  // size is known.
  if (file.size() < 18) return Fail(error, "BMP: %zu bytes, shorter than the file header", file.size());
  h.pixelOffset = ReadU32(p + 10);
  h.headerSize = ReadU32(p + 14);
  const uint64_t headerEnd = 14 + uint64_t{h.headerSize};
  if (h.headerSize != 12 && h.headerSize != 40 && h.headerSize != 52 && h.headerSize != 56 &&
      h.headerSize != 108 && h.headerSize != 124)
    return Fail(error, "BMP: unknown info header size %u", h.headerSize);
  // Past this check the fields of the header in use lie within the file: a core header ends at 26,
  // just after its depth field at 24.
  if (headerEnd > file.size())
    return Fail(error, "BMP: info header of %u bytes runs past the end (%zu bytes)", h.headerSize,
                file.size());

  uint32_t planes = 0;
  if (h.headerSize == 12) {
    h.width = ReadU16(p + 18);
    h.height = ReadU16(p + 20);
    planes = ReadU16(p + 22);
    h.bits = ReadU16(p + 24);
    h.paletteEntryBytes = 3;
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24)
      return Fail(error, "BMP: %u bits per pixel in a core header", h.bits);
  } else {
    const int32_t width = ReadI32(p + 18);
    const int32_t height = ReadI32(p + 22);
    if (width <= 0) return Fail(error, "BMP: width %d", width);
    // INT32_MIN has no positive counterpart in 32 bits, so the negation below would overflow.
    if (height == 0 || height == INT32_MIN) return Fail(error, "BMP: height %d", height);
    h.width = static_cast<uint32_t>(width);
    h.topDown = height < 0;
    h.height = static_cast<uint32_t>(height < 0 ? -height : height);
    planes = ReadU16(p + 26);
    h.bits = ReadU16(p + 28);
    h.compression = ReadU32(p + 30);
    h.colorsUsed = ReadU32(p + 46);
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
      return Fail(error, "BMP: %u bits per pixel", h.bits);
  }
  if (planes != 1) return Fail(error, "BMP: %u planes", planes);
  if (!CheckImageSize("BMP", h.width, h.height, error)) return false;

  uint64_t paletteOffset = headerEnd;
  switch (h.compression) {
    case kRgb:
      if (h.bits == 16) {
        // Plain 16-bit pixels are 5-5-5. The alpha mask stays 0 here and for 32 bits, so such
        // pixels decode as opaque and their spare bits are ignored.
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
      } else if (h.bits == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
      }
      break;
    case kRle8:
    case kRle4:
      if (h.bits != (h.compression == kRle8 ? 8u : 4u))
        return Fail(error, "BMP: run-length compression %u with %u bits per pixel", h.compression,
                    h.bits);
      // DecodeRle counts its rows from the bottom and never looks at topDown.
      if (h.topDown) return Fail(error, "BMP: run-length compressed rows cannot be top-down");
      break;
    case kBitfields: {
      if (h.bits != 16 && h.bits != 32)
        return Fail(error, "BMP: bit fields with %u bits per pixel", h.bits);
      // The masks sit at 54 whether they end a larger header or follow a 40-byte one.
      if (h.headerSize == 40) {
        // Only the bounds check uses the moved offset, because bit fields need 16 or 32 bits and
        // those depths load no palette.
        paletteOffset += 12;
        if (paletteOffset > file.size()) return Fail(error, "BMP: colour masks run past the end");
      }
      for (int i = 0; i < 3; ++i) h.masks[i] = ReadU32(p + 54 + 4 * i);
      // In a shorter header offset 66 is already past its end, so alpha stays absent there.
      if (h.headerSize >= 56) h.masks[3] = ReadU32(p + 66);
      if (!h.masks[0] || !h.masks[1] || !h.masks[2]) return Fail(error, "BMP: a colour mask is 0");
      if (h.bits == 16) {
        for (uint32_t mask : h.masks) {
          // A 16-bit pixel is widened with zeros, so higher mask bits could never find any data.
          if (mask > 0xFFFF) return Fail(error, "BMP: mask 0x%08X wider than 16 bits", mask);
        }
      }
      break;
    }
    default:
      return Fail(error, "BMP: unsupported compression %u", h.compression);
  }

  // These channels are thrown away; the loop only proves the masks usable, so that DecodeRows can
  // build them again without checking.
  Channel channels[4];
  static const char* const kNames[4] = {"red", "green", "blue", "alpha"};
  for (int i = 0; i < 4; ++i) {
    if (!MakeChannel(h.masks[i], kNames[i], channels[i], error)) return false;
  }

  if (h.bits <= 8) {
    // At most 1 << 8 = 256 colours, which is what the Palette array holds.
    const uint32_t most = 1u << h.bits;
    if (h.colorsUsed > most)
      return Fail(error, "BMP: %u palette colours for %u bits per pixel", h.colorsUsed, h.bits);
    if (h.colorsUsed == 0) {
      // Writers often store fewer colours than the bit depth allows; the pixel data then starts
      // right after the colours present.
      h.colorsUsed = most;
      if (h.pixelOffset > paletteOffset) {
        const uint64_t room = (h.pixelOffset - paletteOffset) / h.paletteEntryBytes;
        // With a 40-byte header the palette starts at 54; pixels at 118 leave (118 - 54) / 4 = 16
        // colours. A gap too small for one entry still counts as one colour.
        if (room < most) h.colorsUsed = static_cast<uint32_t>(room ? room : 1);
      }
    }
    if (paletteOffset + uint64_t{h.colorsUsed} * h.paletteEntryBytes > file.size())
      return Fail(error, "BMP: palette of %u colours runs past the end (%zu bytes)", h.colorsUsed,
                  file.size());
    h.paletteOffset = static_cast<uint32_t>(paletteOffset);
  }
  // The offset must be strictly inside the file, so the subtraction below and DecodeRle's first
  // end - at cannot wrap.
  if (h.pixelOffset >= file.size())
    return Fail(error, "BMP: pixel data offset %u at or past the end (%zu bytes)", h.pixelOffset,
                file.size());
  if (h.compression == kRgb || h.compression == kBitfields) {
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so the stride is 16 and the
    // last row 15. Three rows then need 2 * 16 + 15 = 47 bytes. The sums are 64-bit so that large
    // sizes do not wrap.
    const uint64_t stride = (uint64_t{h.width} * h.bits + 31) / 32 * 4;
    const uint64_t lastRow = (uint64_t{h.width} * h.bits + 7) / 8;  // the last row may lack padding
    const uint64_t needed = stride * (h.height - 1) + lastRow;
    if (needed > file.size() - h.pixelOffset)
      return Fail(error, "BMP: %u x %u pixels at %u bits need %llu bytes, %zu present", h.width,
                  h.height, h.bits, static_cast<unsigned long long>(needed),
                  file.size() - h.pixelOffset);
  }
  return true;
}

struct Palette {
  uint32_t count = 0;
  uint8_t bgra[256][4] = {};
};

void ReadPalette(std::span<const uint8_t> file, const BmpHeader& h, Palette& palette) {
  palette.count = h.colorsUsed;
  for (uint32_t i = 0; i < h.colorsUsed; ++i) {
    const uint8_t* entry = file.data() + h.paletteOffset + i * h.paletteEntryBytes;
    palette.bgra[i][0] = entry[0];
    palette.bgra[i][1] = entry[1];
    palette.bgra[i][2] = entry[2];
    // Opaque whatever the file holds: a 4-byte entry's last byte is unused, and in a 3-byte
    // palette it would be the next colour's blue.
    palette.bgra[i][3] = 255;
  }
}

// Both decoders write palette pixels through here. A palette can be shorter than the depth allows,
// so with 16 colours at 8 bits an index of 16 is an error, not a read of unset entries.
bool PutIndex(const Palette& palette, uint32_t index, uint8_t* out, std::string& error) {
  if (index >= palette.count)
    return Fail(error, "BMP: palette index %u out of range (%u colours)", index, palette.count);
  for (int i = 0; i < 4; ++i) out[i] = palette.bgra[index][i];
  return true;
}

bool DecodeRows(std::span<const uint8_t> file, const BmpHeader& h, const Palette& palette,
                ImageLevel& level, std::string& error) {
  // Must stay the same formula as in ReadHeader, whose size check is what keeps src inside the
  // file.
  const uint64_t stride = (uint64_t{h.width} * h.bits + 31) / 32 * 4;
  Channel channels[4];
  for (int i = 0; i < 4; ++i) MakeChannel(h.masks[i], "", channels[i], error);  // checked already
  for (uint32_t row = 0; row < h.height; ++row) {
    const uint8_t* src = file.data() + h.pixelOffset + stride * row;
    // The image is kept top row first, so a bottom-up file's first row goes to height - 1.
    const uint32_t y = h.topDown ? row : h.height - 1 - row;
    uint8_t* out = level.bytes.data() + size_t{level.pitch} * y;
    for (uint32_t x = 0; x < h.width; ++x, out += 4) {
      switch (h.bits) {
        case 1:
        case 4:
        case 8: {
          const uint32_t perByte = 8 / h.bits;
          // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by
          // 0; at 1 bit x = 0 shifts by 7.
          const uint32_t shift = 8 - h.bits - (x % perByte) * h.bits;
          const uint32_t index = src[x / perByte] >> shift & ((1u << h.bits) - 1);
          if (!PutIndex(palette, index, out, error)) return false;
          break;
        }
        case 24:
          out[0] = src[x * 3], out[1] = src[x * 3 + 1], out[2] = src[x * 3 + 2], out[3] = 255;
          break;
        case 16:
        case 32: {
          const uint32_t pixel = h.bits == 16 ? ReadU16(src + x * 2) : ReadU32(src + x * 4);
          // Channels are ordered red, green, blue, alpha but the output is B, G, R, A, hence the
          // reversed indices. A missing alpha reads as 255.
          out[0] = channels[2].Read(pixel, 0);
          out[1] = channels[1].Read(pixel, 0);
          out[2] = channels[0].Read(pixel, 0);
          out[3] = channels[3].Read(pixel, 255);
          break;
        }
      }
    }
  }
  return true;
}

// Run-length data, two bytes at a time: (count > 0, index) repeats the index (RLE4: its two
// nibbles in turn); (0, 0) ends the row; (0, 1) ends the image; (0, 2, dx, dy) moves right and
// up; (0, n >= 3) is followed by n literal indices, padded to a whole word. Pixels never
// written stay transparent black.
bool DecodeRle(std::span<const uint8_t> file, const BmpHeader& h, const Palette& palette,
               ImageLevel& level, std::string& error) {
  const bool four = h.compression == kRle4;
  size_t at = h.pixelOffset;
  const size_t end = file.size();
  uint32_t x = 0;
  uint32_t y = 0;  // counted from the bottom row
  // Writes one pixel and steps right. Runs do not wrap to the next row; going past the right edge
  // is an error.
  auto put = [&](uint32_t index) {
    if (x >= h.width || y >= h.height)
      return Fail(error, "BMP: run-length data overruns the image at (%u, %u)", x, y);
    uint8_t* out = level.bytes.data() + size_t{level.pitch} * (h.height - 1 - y) + size_t{x} * 4;
    ++x;
    return PutIndex(palette, index, out, error);
  };
  while (true) {
    // Each later step of `at` follows a check like this one, so `at` never passes end and the
    // unsigned difference holds.
    if (end - at < 2) return Fail(error, "BMP: run-length data ends without an end mark");
    const uint32_t count = file[at];
    const uint32_t value = file[at + 1];
    at += 2;
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) {
        // For RLE4 a count of 5 with value 0x1A gives 1, 10, 1, 10, 1.
        const uint32_t index = four ? (i % 2 == 0 ? value >> 4 : value & 15) : value;
        if (!put(index)) return false;
      }
      continue;
    }
    if (value == 0) {
      x = 0;
      // y may now equal the height, which is fine if the end mark follows; put refuses any pixel
      // there.
      ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (end - at < 2) return Fail(error, "BMP: run-length move cut short");
      x += file[at];
      y += file[at + 1];
      at += 2;
      // Equality is allowed, as after a full row or the last row's end; only a later pixel would
      // be out of range.
      if (x > h.width || y > h.height)
        return Fail(error, "BMP: run-length move to (%u, %u) leaves the image", x, y);
    } else {
      const size_t bytes = four ? (value + 1) / 2 : value;
      // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes, stored as 4; the padding byte must be present
      // too.
      const size_t padded = (bytes + 1) & ~size_t{1};
      if (end - at < padded) return Fail(error, "BMP: literal run of %u pixels cut short", value);
      for (uint32_t i = 0; i < value; ++i) {
        const uint8_t byte = file[at + (four ? i / 2 : i)];
        const uint32_t index = four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte;
        if (!put(index)) return false;
      }
      at += padded;
    }
  }
}

}  // namespace

// A bad header leaves info as it was. Once the header passes, info is filled before any pixel is
// decoded, so it stays set even if the pixel data then fails.
bool ReadBmp(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error) {
  BmpHeader h;
  if (!ReadHeader(file, h, error)) return false;
  info = ImageInfo{};
  info.width = h.width;
  info.height = h.height;
  info.format = OwnFormat(h);
  info.fileFormat = FileFormat::Bmp;
  if (!image) return true;

  Palette palette;
  if (h.bits <= 8) ReadPalette(file, h, palette);
  // Must come before decoding, since both decoders write straight into levels[0] by its pitch.
  StartBgraImage(*image, info);
  if (h.compression == kRle8 || h.compression == kRle4)
    return DecodeRle(file, h, palette, image->levels[0], error);
  return DecodeRows(file, h, palette, image->levels[0], error);
}

}  // namespace platform::image
