/*
 * Converts between 4x4 DXT blocks and rows of B, G, R, A bytes. DecodeDxt unpacks each block into
 * 16 pixels through DecodeBlock and copies out those that lie inside the image. EncodeDxt gathers
 * 16 pixels, then writes the alpha half, if the format has one, and the colour half. Both
 * directions build their palettes with ColourPalette and AlphaPalette, so the encoder picks
 * indices against the same values the decoder will produce. No state is carried from one block to
 * the next.
 */
#include "platform/image/dxt_blocks.h"

#include <algorithm>
#include <cstring>

#include "platform/image/byte_reader.h"
#include "platform/image/pixel_format.h"

namespace platform::image {
namespace {

// Channels run from 0 to 255 but are held in 32 bits, which leaves room for weighted sums. The
// member order matters: the brace initialisers below list blue first, like the bytes in memory.
struct Rgba {
  uint32_t b = 0, g = 0, r = 0, a = 0;
};

Rgba From565(uint32_t c) {
  return {WidenChannel(c & 31, 5), WidenChannel(c >> 5 & 63, 6), WidenChannel(c >> 11, 5), 255};
}

uint32_t To565(const Rgba& c) {
  return NarrowChannel(c.r, 5) << 11 | NarrowChannel(c.g, 6) << 5 | NarrowChannel(c.b, 5);
}

// Weighted mean, truncated, with alpha forced to 255: channels 255 and 0 at weights 2 and 1 give
// 510 / 3 = 170. The weights must not both be zero.
Rgba Mix(const Rgba& x, uint32_t wx, const Rgba& y, uint32_t wy) {
  const uint32_t sum = wx + wy;
  return {(x.b * wx + y.b * wy) / sum, (x.g * wx + y.g * wy) / sum, (x.r * wx + y.r * wy) / sum, 255};
}

// Colour block (8 bytes): two R5G6B5 words c0 and c1, then 2-bit indices for the 16 pixels,
// row by row, two bits each from the low end. With c0 > c1 (or always, beside an alpha block)
// the colours are c0, c1, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1; else c0, c1, their mean and
// transparent black.
void ColourPalette(const uint8_t* block, bool fourColours, Rgba palette[4]) {
  const uint32_t c0 = ReadU16(block);
  const uint32_t c1 = ReadU16(block + 2);
  palette[0] = From565(c0);
  palette[1] = From565(c1);
  // The packed words are compared, not the widened colours. Equal words without `fourColours` take
  // the else branch, where index 3 is transparent.
  if (fourColours || c0 > c1) {
    palette[2] = Mix(palette[0], 2, palette[1], 1);
    palette[3] = Mix(palette[0], 1, palette[1], 2);
  } else {
    palette[2] = Mix(palette[0], 1, palette[1], 1);
    palette[3] = {0, 0, 0, 0};
  }
}

// Interpolated alpha block (8 bytes): a0, a1, then 3-bit indices for the 16 pixels (48 bits,
// from the low end). With a0 > a1 six values between them; else four, then 0 and 255.
void AlphaPalette(const uint8_t* block, uint32_t palette[8]) {
  const uint32_t a0 = block[0];
  const uint32_t a1 = block[1];
  palette[0] = a0;
  palette[1] = a1;
  if (a0 > a1) {
    // With a0 = 255 and a1 = 0 the first step is 6 * 255 / 7 = 218, truncated.
    for (uint32_t i = 1; i <= 6; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (uint32_t i = 1; i <= 4; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
}

uint64_t AlphaIndexBits(const uint8_t* block) {
  uint64_t bits = 0;
  // Each byte is widened to 64 bits before the shift, because the last one moves up by 40.
  for (int i = 0; i < 6; ++i) bits |= uint64_t{block[2 + i]} << (8 * i);
  return bits;
}

void DecodeBlock(PixelFormat format, const uint8_t* block, Rgba out[16]) {
  const bool dxt1 = format == PixelFormat::Dxt1;
  // DXT1 blocks hold colour alone; in the other formats 8 bytes of alpha come first.
  const uint8_t* colour = dxt1 ? block : block + 8;
  Rgba palette[4];
  ColourPalette(colour, !dxt1, palette);
  const uint32_t indices = ReadU32(colour + 4);
  for (int i = 0; i < 16; ++i) out[i] = palette[indices >> (2 * i) & 3];
  if (format == PixelFormat::Dxt2 || format == PixelFormat::Dxt3) {
    // Explicit alpha, four bits a pixel with even pixels in the low half: pixel 5 is the high half
    // of byte 2, and the value 15 widens to 255.
    for (int i = 0; i < 16; ++i) out[i].a = WidenChannel(block[i / 2] >> (4 * (i % 2)) & 15, 4);
  } else if (format == PixelFormat::Dxt4 || format == PixelFormat::Dxt5) {
    uint32_t alphas[8];
    AlphaPalette(block, alphas);
    const uint64_t bits = AlphaIndexBits(block);
    for (int i = 0; i < 16; ++i) out[i].a = alphas[bits >> (3 * i) & 7];
  }
}

// Squared distance over the three colours, ignoring alpha. The casts to int keep negative
// differences from wrapping; the largest result is 3 * 255 * 255 = 195075.
uint32_t Distance(const Rgba& x, const Rgba& y) {
  const int db = static_cast<int>(x.b) - static_cast<int>(y.b);
  const int dg = static_cast<int>(x.g) - static_cast<int>(y.g);
  const int dr = static_cast<int>(x.r) - static_cast<int>(y.r);
  return static_cast<uint32_t>(db * db + dg * dg + dr * dr);
}

// The block's two most distant opaque colours become its end points.
void EncodeColour(const Rgba pixels[16], bool dxt1, uint8_t* block) {
  bool transparent = false;
  int first = -1, second = -1;
  uint32_t widest = 0;
  for (int i = 0; i < 16; ++i) {
    if (dxt1 && pixels[i].a < 128) {
      transparent = true;
      continue;
    }
    // The first opaque pixel serves as both end points, so a block of one colour still has valid
    // ones although no distance ever exceeds zero.
    if (first < 0) first = second = i;
    for (int j = 0; j < i; ++j) {
      if (dxt1 && pixels[j].a < 128) continue;
      const uint32_t d = Distance(pixels[i], pixels[j]);
      if (d > widest) widest = d, first = i, second = j;
    }
  }
  // Without an opaque pixel both words are 0, which is already the three-colour order that
  // transparency needs.
  uint32_t c0 = first < 0 ? 0 : To565(pixels[first]);
  uint32_t c1 = first < 0 ? 0 : To565(pixels[second]);
  // DXT1 gives four colours only when c0 > c1; transparency needs the three-colour order.
  if (transparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  WriteU16(block, c0);
  WriteU16(block + 2, c1);
  Rgba palette[4];
  // Built from the words just written, so rounding to 5 and 6 bits is taken into account when
  // indices are chosen. The words must therefore be stored, in final order, before this call.
  ColourPalette(block, !dxt1, palette);
  // In the three-colour order entry 3 is transparent black, so opaque pixels must not pick it even
  // when black is their nearest colour.
  const uint32_t choices = dxt1 && c0 <= c1 ? 3 : 4;
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    uint32_t best = 0;
    if (transparent && pixels[i].a < 128) {
      best = 3;
    } else {
      for (uint32_t k = 1; k < choices; ++k) {
        if (Distance(pixels[i], palette[k]) < Distance(pixels[i], palette[best])) best = k;
      }
    }
    indices |= best << (2 * i);
  }
  WriteU32(block + 4, indices);
}

void EncodeAlpha(const Rgba pixels[16], uint8_t* block) {
  uint32_t low = 255, high = 0;
  for (int i = 0; i < 16; ++i) {
    low = std::min(low, pixels[i].a);
    high = std::max(high, pixels[i].a);
  }
  // The maximum goes first so that a0 > a1 selects the ramp of eight values. If all alphas are
  // equal, entry 0 matches exactly and every index stays 0.
  block[0] = static_cast<uint8_t>(high);
  block[1] = static_cast<uint8_t>(low);
  uint32_t palette[8];
  AlphaPalette(block, palette);
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    uint32_t best = 0;
    for (uint32_t k = 1; k < 8; ++k) {
      const auto gap = [&](uint32_t v) { return v > pixels[i].a ? v - pixels[i].a : pixels[i].a - v; };
      if (gap(palette[k]) < gap(palette[best])) best = k;
    }
    bits |= uint64_t{best} << (3 * i);
  }
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

void DecodeDxt(PixelFormat format, const uint8_t* blocks, uint32_t blockPitch, uint32_t width,
               uint32_t height, uint8_t* bgra, uint32_t bgraPitch) {
  // `format` must be a DXT format: for others BlockBytes is 0 and the block address would not
  // advance along a row.
  const uint32_t blockBytes = BlockBytes(format);
  for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
    for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
      Rgba pixels[16];
      DecodeBlock(format, blocks + size_t{blockPitch} * by + size_t{blockBytes} * bx, pixels);
      for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t x = bx * 4 + i % 4;
        const uint32_t y = by * 4 + i / 4;
        // Edge blocks cover pixels outside the image: at width 5 the second block supplies only
        // column 4, and writing the rest would overrun the row.
        if (x >= width || y >= height) continue;
        uint8_t* d = bgra + size_t{bgraPitch} * y + size_t{x} * 4;
        d[0] = static_cast<uint8_t>(pixels[i].b);
        d[1] = static_cast<uint8_t>(pixels[i].g);
        d[2] = static_cast<uint8_t>(pixels[i].r);
        d[3] = static_cast<uint8_t>(pixels[i].a);
      }
    }
  }
}

void EncodeDxt(PixelFormat format, const uint8_t* bgra, uint32_t bgraPitch, uint32_t width,
               uint32_t height, uint8_t* blocks, uint32_t blockPitch) {
  const uint32_t blockBytes = BlockBytes(format);
  for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
    for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
      // Pixels past the edge repeat the last column and row.
      Rgba pixels[16];
      for (uint32_t i = 0; i < 16; ++i) {
        // A zero width or height gives no blocks, so the subtraction of 1 never wraps here.
        const uint32_t x = std::min(bx * 4 + i % 4, width - 1);
        const uint32_t y = std::min(by * 4 + i / 4, height - 1);
        const uint8_t* s = bgra + size_t{bgraPitch} * y + size_t{x} * 4;
        pixels[i] = {s[0], s[1], s[2], s[3]};
      }
      uint8_t* block = blocks + size_t{blockPitch} * by + size_t{blockBytes} * bx;
      if (format == PixelFormat::Dxt1) {
        EncodeColour(pixels, true, block);
        continue;
      }
      if (format == PixelFormat::Dxt2 || format == PixelFormat::Dxt3) {
        // The 4-bit alphas are ORed in two to a byte, so the bytes must start at zero.
        std::memset(block, 0, 8);
        for (int i = 0; i < 16; ++i) block[i / 2] |= NarrowChannel(pixels[i].a, 4) << (4 * (i % 2));
      } else {
        EncodeAlpha(pixels, block);
      }
      EncodeColour(pixels, false, block + 8);
    }
  }
}

}  // namespace platform::image
