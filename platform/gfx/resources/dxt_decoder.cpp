#include "platform/gfx/resources/dxt_decoder.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {
namespace {

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Rgb {
  int r, g, b;
};

// 5:6:5 widened to 8 bits per channel by repeating the top bits.
Rgb Expand565(uint16_t c) {
  const int r = (c >> 11) & 0x1F;
  const int g = (c >> 5) & 0x3F;
  const int b = c & 0x1F;
  return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Weighted mean of two values, rounded to nearest.
int Mix(int a, int wa, int b, int wb) {
  const int total = wa + wb;
  return (a * wa + b * wb + total / 2) / total;
}

// Colour block (8 bytes): colour 0 (u16, 5:6:5), colour 1 (u16, 5:6:5), then 32 bits of 2-bit
// indices, pixel 0 in the lowest bits, row by row. In `allowTransparent` mode (DXT1) colour 0 not
// above colour 1 selects three colours: 0, 1, their midpoint, and index 3 transparent black.
void DecodeColours(const uint8_t* block, bool allowTransparent, uint8_t* rgba) {
  const uint16_t c0 = Read16(block);
  const uint16_t c1 = Read16(block + 2);
  const uint32_t indices = Read32(block + 4);
  const Rgb a = Expand565(c0);
  const Rgb b = Expand565(c1);
  uint8_t palette[4][4];
  auto set = [&](int i, int r, int g, int bl, int alpha) {
    palette[i][0] = static_cast<uint8_t>(r);
    palette[i][1] = static_cast<uint8_t>(g);
    palette[i][2] = static_cast<uint8_t>(bl);
    palette[i][3] = static_cast<uint8_t>(alpha);
  };
  set(0, a.r, a.g, a.b, 255);
  set(1, b.r, b.g, b.b, 255);
  if (!allowTransparent || c0 > c1) {
    set(2, Mix(a.r, 2, b.r, 1), Mix(a.g, 2, b.g, 1), Mix(a.b, 2, b.b, 1), 255);
    set(3, Mix(a.r, 1, b.r, 2), Mix(a.g, 1, b.g, 2), Mix(a.b, 1, b.b, 2), 255);
  } else {
    set(2, Mix(a.r, 1, b.r, 1), Mix(a.g, 1, b.g, 1), Mix(a.b, 1, b.b, 1), 255);
    set(3, 0, 0, 0, 0);
  }
  for (int i = 0; i < 16; ++i) std::memcpy(rgba + i * 4, palette[(indices >> (2 * i)) & 3], 4);
}

// Explicit alpha (8 bytes, DXT2/DXT3): sixteen 4-bit alphas, pixel 0 in the lowest bits.
void DecodeExplicitAlpha(const uint8_t* block, uint8_t* rgba) {
  for (int i = 0; i < 16; ++i) {
    const int nibble = (block[i / 2] >> ((i % 2) * 4)) & 0xF;
    rgba[i * 4 + 3] = static_cast<uint8_t>(nibble * 17);
  }
}

// Interpolated alpha (8 bytes, DXT4/DXT5): alpha 0, alpha 1, then 48 bits of 3-bit indices,
// pixel 0 in the lowest bits. Alpha 0 above alpha 1 gives eight steps between them; otherwise
// six, with index 6 for 0 and index 7 for 255.
void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t* rgba) {
  const int a0 = block[0];
  const int a1 = block[1];
  int palette[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
  if (a0 > a1) {
    for (int i = 1; i <= 6; ++i) palette[i + 1] = Mix(a0, 7 - i, a1, i);
  } else {
    for (int i = 1; i <= 4; ++i) palette[i + 1] = Mix(a0, 5 - i, a1, i);
    palette[6] = 0;
    palette[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) {
    rgba[i * 4 + 3] = static_cast<uint8_t>(palette[(bits >> (3 * i)) & 7]);
  }
}

}  // namespace

uint32_t DxtBlockBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1:
      return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 16;
    default:
      return 0;
  }
}

void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t* rgba) {
  switch (format) {
    case D3DFMT_DXT1:
      DecodeColours(block, true, rgba);
      break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
      DecodeColours(block + 8, false, rgba);
      DecodeExplicitAlpha(block, rgba);
      break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      DecodeColours(block + 8, false, rgba);
      DecodeInterpolatedAlpha(block, rgba);
      break;
    default:
      std::memset(rgba, 0, 64);
      break;
  }
}

void DecodeDxtImage(D3DFORMAT format, const uint8_t* blocks, size_t pitch, uint32_t width,
                    uint32_t height, uint8_t* rgba) {
  const uint32_t blockBytes = DxtBlockBytes(format);
  if (blockBytes == 0) return;
  uint8_t decoded[64];
  for (uint32_t by = 0; by * 4 < height; ++by) {
    for (uint32_t bx = 0; bx * 4 < width; ++bx) {
      DecodeDxtBlock(format, blocks + by * pitch + static_cast<size_t>(bx) * blockBytes, decoded);
      const uint32_t rows = std::min<uint32_t>(4, height - by * 4);
      const uint32_t columns = std::min<uint32_t>(4, width - bx * 4);
      for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(rgba + ((static_cast<size_t>(by) * 4 + y) * width + bx * 4) * 4,
                    decoded + y * 16, columns * 4);
      }
    }
  }
}

}  // namespace platform::gfx
