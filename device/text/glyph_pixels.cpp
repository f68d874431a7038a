/*
 * Turns 8-bit glyph coverage into texture pixels for the formats in one switch, with all colour
 * bits set and the coverage stored as alpha. GlyphPixel works out a single value, and
 * GlyphPixelTable does so once for all 256 levels, which leaves Convert a lookup and a copy per
 * pixel. For a format not in the switch both the pixel size and the values are 0, so Convert
 * writes nothing.
 */
#include "device/text/glyph_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct PixelLayout {
  int bytes;
  int alphaBits;
  int alphaShift;
  uint32_t colourBits;  // every colour bit set
};

// The layout is left unset when this returns false, so callers must check the result before
// reading it.
bool LayoutOf(D3DFORMAT format, PixelLayout* layout) {
  switch (format) {
    case D3DFMT_A8R8G8B8: *layout = {4, 8, 24, 0x00FFFFFF}; return true;
    case D3DFMT_A1R5G5B5: *layout = {2, 1, 15, 0x7FFF}; return true;
    case D3DFMT_A4R4G4B4: *layout = {2, 4, 12, 0x0FFF}; return true;
    case D3DFMT_A8: *layout = {1, 8, 0, 0}; return true;
    case D3DFMT_A8R3G3B2: *layout = {2, 8, 8, 0xFF}; return true;
    case D3DFMT_A8L8: *layout = {2, 8, 8, 0xFF}; return true;
    case D3DFMT_A2B10G10R10: *layout = {4, 2, 30, 0x3FFFFFFF}; return true;
    case D3DFMT_A4L4: *layout = {1, 4, 4, 0x0F}; return true;
    default: return false;
  }
}

}  // namespace

int GlyphPixelBytes(D3DFORMAT format) {
  PixelLayout layout;
  return LayoutOf(format, &layout) ? layout.bytes : 0;
}

uint32_t GlyphPixel(D3DFORMAT format, uint8_t coverage, int contrast) {
  PixelLayout layout;
  if (!LayoutOf(format, &layout)) return 0;
  // The original drew white on black into a 5-6-5 bitmap and read the 6-bit green channel.
  const int green = (coverage * 63 + 127) / 255;
  // Coverage 0 to 2 rounds to 0 here and gives an all-zero pixel, without the white colour bits;
  // coverage 3 is the first to give 1.
  if (green == 0) return 0;
  // Formats with 8 alpha bits keep all 6 bits of the green level, others only their top ones. For
  // A4R4G4B4, coverage 128 gives green 32, then v 8 and the pixel 0x8FFF.
  const int bits = layout.alphaBits == 8 ? 6 : layout.alphaBits;
  int v = green >> (6 - bits);
  if (contrast != 0) {
    const float steps = static_cast<float>(1 << bits);
    // Exponents below 1 raise the level and those above 1 lower it: with 6 bits, v 32 becomes 45
    // at contrast 50 and 16 at contrast 200.
    const float curved =
        std::pow(static_cast<float>(v) / steps, static_cast<float>(contrast) / 100.0f) * steps;
    // The cap keeps the level within its bits, so the shifted alpha cannot spill over.
    v = std::min(static_cast<int>(curved), (1 << bits) - 1);
  }
  // Spreads 6 bits over 8 so that the top level 63 reaches the full 255, while level 1 becomes 7.
  const uint32_t alpha = layout.alphaBits == 8 ? static_cast<uint32_t>(v * 4 + 3)
                                               : static_cast<uint32_t>(v);
  return layout.colourBits | (alpha << layout.alphaShift);
}

GlyphPixelTable::GlyphPixelTable(D3DFORMAT tableFormat, int contrast)
    : format(tableFormat), bytes(GlyphPixelBytes(tableFormat)) {
  // The counter is an int because a uint8_t would wrap to 0 and never reach 256.
  for (int c = 0; c < 256; ++c) values[c] = GlyphPixel(format, static_cast<uint8_t>(c), contrast);
}

void GlyphPixelTable::Convert(const uint8_t* coverage, int count, uint8_t* out) const {
  // The output needs room for count times bytes; copying bytewise means it needs no particular
  // alignment.
  for (int i = 0; i < count; ++i) {
    const uint32_t value = values[coverage[i]];
    // Little-endian pixels, as the texture stores them.
    std::memcpy(out + static_cast<size_t>(i) * bytes, &value, static_cast<size_t>(bytes));
  }
}
