/*
 * Converts rows between the uncompressed pixel layouts and B, G, R, A bytes, and answers size
 * questions about every layout. RowToBgra and RowFromBgra go pixel by pixel, using NarrowChannel
 * and WidenChannel to change channel depth. The size functions rest on two tables, BlockBytes and
 * BitsPerPixel, where 0 means that the format is not of that kind. DXT formats have sizes here but
 * no row conversion.
 */
#include "platform/image/pixel_format.h"

namespace platform::image {
namespace {

// Assembled byte by byte, so the result depends on neither the alignment of `p` nor the byte order
// of the machine.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

void Put(uint8_t* bgra, uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
  bgra[0] = static_cast<uint8_t>(b);
  bgra[1] = static_cast<uint8_t>(g);
  bgra[2] = static_cast<uint8_t>(r);
  bgra[3] = static_cast<uint8_t>(a);
}

// Luminance of a colour with the ITU-R BT.709 weights, rounded; grey stays the same grey.
uint8_t Luminance(const uint8_t* bgra) {
  // The weights add up to 10000 and the 5000 rounds: pure red gives (255 * 2126 + 5000) / 10000 =
  // 54.
  return static_cast<uint8_t>((bgra[2] * 2126u + bgra[1] * 7152u + bgra[0] * 722u + 5000u) / 10000u);
}

}  // namespace

// Scales 0 to 255 down to 0 to 2^bits - 1, rounding to the nearest: 128 in 5 bits is (128 * 31 +
// 127) / 255 = 16. In 1 bit, 127 gives 0 and 128 gives 1. A value above 255 could spill into the
// neighbouring channel of a packed word.
uint8_t NarrowChannel(uint32_t value, uint32_t bits) {
  const uint32_t max = (1u << bits) - 1;
  return static_cast<uint8_t>((value * max + 127) / 255);
}

// Repeats the top bits in the low ones so that 0 stays 0 and the maximum becomes 255: 16 in 5 bits
// gives 128 | 4 = 132. The value must already be masked to `bits`; widths not listed pass it
// through.
uint8_t WidenChannel(uint32_t value, uint32_t bits) {
  switch (bits) {
    case 1: return value ? 255 : 0;
    case 4: return static_cast<uint8_t>(value * 17);
    case 5: return static_cast<uint8_t>(value << 3 | value >> 2);
    case 6: return static_cast<uint8_t>(value << 2 | value >> 4);
    default: return static_cast<uint8_t>(value);
  }
}

bool IsBlockCompressed(PixelFormat format) { return BlockBytes(format) != 0; }

uint32_t BlockBytes(PixelFormat format) {
  switch (format) {
    case PixelFormat::Dxt1: return 8;
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5: return 16;
    default: return 0;
  }
}

// Zero for DXT, P8 and unknown formats, and IsConvertible relies on that to refuse them.
uint32_t BitsPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8: return 32;
    case PixelFormat::R8G8B8: return 24;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A8L8: return 16;
    case PixelFormat::A8:
    case PixelFormat::L8: return 8;
    default: return 0;
  }
}

bool HasAlpha(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A8:
    case PixelFormat::A8L8:
    // DXT1 counts because its three-colour blocks can hold transparent pixels.
    case PixelFormat::Dxt1:
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5: return true;
    default: return false;
  }
}

bool IsConvertible(PixelFormat format) { return BitsPerPixel(format) != 0; }

// Bytes of one row without padding, or of one row of blocks: width 5 takes 15 bytes in R8G8B8 and
// 2 blocks, 16 bytes, in DXT1. The width is widened first so that the arithmetic is done in 64
// bits.
uint64_t RowBytes(PixelFormat format, uint32_t width) {
  if (const uint32_t block = BlockBytes(format)) return (uint64_t{width} + 3) / 4 * block;
  return (uint64_t{width} * BitsPerPixel(format) + 7) / 8;
}

uint32_t RowCount(PixelFormat format, uint32_t height) {
  return IsBlockCompressed(format) ? (height + 3) / 4 : height;
}

// A 5 x 5 DXT5 level is 2 rows of 32 bytes, 64 in all. Formats without a size give 0.
uint64_t LevelBytes(PixelFormat format, uint32_t width, uint32_t height) {
  return RowBytes(format, width) * RowCount(format, height);
}

// `d` needs width * 4 bytes and `s` a full row of `format`. Each case moves `s` by its own pixel
// size, so a new format must do the same.
void RowToBgra(PixelFormat format, const uint8_t* s, uint32_t width, uint8_t* d) {
  for (uint32_t x = 0; x < width; ++x, d += 4) {
    switch (format) {
      case PixelFormat::A8R8G8B8: Put(d, s[0], s[1], s[2], s[3]); s += 4; break;
      case PixelFormat::X8R8G8B8: Put(d, s[0], s[1], s[2], 255); s += 4; break;
      case PixelFormat::R8G8B8: Put(d, s[0], s[1], s[2], 255); s += 3; break;
      case PixelFormat::R5G6B5: {
        const uint32_t w = Word(s);
        Put(d, WidenChannel(w & 31, 5), WidenChannel(w >> 5 & 63, 6), WidenChannel(w >> 11, 5), 255);
        s += 2;
        break;
      }
      case PixelFormat::X1R5G5B5:
      case PixelFormat::A1R5G5B5: {
        const uint32_t w = Word(s);
        // The top bit of X1R5G5B5 carries no alpha, so it is ignored and the pixel is opaque.
        const uint32_t a = format == PixelFormat::X1R5G5B5 ? 255 : WidenChannel(w >> 15, 1);
        Put(d, WidenChannel(w & 31, 5), WidenChannel(w >> 5 & 31, 5), WidenChannel(w >> 10 & 31, 5), a);
        s += 2;
        break;
      }
      case PixelFormat::A4R4G4B4: {
        const uint32_t w = Word(s);
        Put(d, WidenChannel(w & 15, 4), WidenChannel(w >> 4 & 15, 4), WidenChannel(w >> 8 & 15, 4),
            WidenChannel(w >> 12, 4));
        s += 2;
        break;
      }
      case PixelFormat::L8: Put(d, s[0], s[0], s[0], 255); s += 1; break;
      // Alpha-only pixels get black as their colour.
      case PixelFormat::A8: Put(d, 0, 0, 0, s[0]); s += 1; break;
      case PixelFormat::A8L8: Put(d, s[0], s[0], s[0], s[1]); s += 2; break;
      // Formats without a row layout give transparent black and leave `s` where it is.
      default: Put(d, 0, 0, 0, 0); break;
    }
  }
}

// The reverse of RowToBgra, with `d` moved by each case. Layouts without alpha drop it, and
// narrower channels are rounded, so a round trip can change values.
void RowFromBgra(PixelFormat format, const uint8_t* s, uint32_t width, uint8_t* d) {
  for (uint32_t x = 0; x < width; ++x, s += 4) {
    switch (format) {
      case PixelFormat::A8R8G8B8: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = s[3]; d += 4; break;
      case PixelFormat::X8R8G8B8: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; d += 4; break;
      case PixelFormat::R8G8B8: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d += 3; break;
      case PixelFormat::R5G6B5:
        // Pure red becomes 31 << 11, or 0xF800.
        PutWord(d, NarrowChannel(s[2], 5) << 11 | NarrowChannel(s[1], 6) << 5 | NarrowChannel(s[0], 5));
        d += 2;
        break;
      case PixelFormat::X1R5G5B5:
      case PixelFormat::A1R5G5B5: {
        // A1R5G5B5 keeps alpha from 128 up as 1; the unused bit of X1R5G5B5 is written as 1.
        const uint32_t a = format == PixelFormat::X1R5G5B5 ? 1 : NarrowChannel(s[3], 1);
        PutWord(d, a << 15 | NarrowChannel(s[2], 5) << 10 | NarrowChannel(s[1], 5) << 5 |
                       NarrowChannel(s[0], 5));
        d += 2;
        break;
      }
      case PixelFormat::A4R4G4B4:
        PutWord(d, NarrowChannel(s[3], 4) << 12 | NarrowChannel(s[2], 4) << 8 |
                       NarrowChannel(s[1], 4) << 4 | NarrowChannel(s[0], 4));
        d += 2;
        break;
      case PixelFormat::L8: d[0] = Luminance(s); d += 1; break;
      case PixelFormat::A8: d[0] = s[3]; d += 1; break;
      case PixelFormat::A8L8: d[0] = Luminance(s); d[1] = s[3]; d += 2; break;
      // Nothing is written for other formats, so callers should ask IsConvertible first.
      default: break;
    }
  }
}

}  // namespace platform::image
