#pragma once
// Glyph coverage into texture pixels: white colour bits, the coverage as alpha at the format's
// depth, sharpened by a contrast curve for small antialiased text.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"

// Bytes per pixel of a glyph texture format; 0 for formats glyphs are not written in.
int GlyphPixelBytes(D3DFORMAT format);

// `coverage` is 0..255. Contrast 0 leaves the coverage as it is.
uint32_t GlyphPixel(D3DFORMAT format, uint8_t coverage, int contrast);

// One pixel value per coverage level, for a format and a contrast level.
struct GlyphPixelTable {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  int bytes = 0;
  uint32_t values[256] = {};
  GlyphPixelTable() = default;
  GlyphPixelTable(D3DFORMAT format, int contrast);
  // Writes `count` coverage values as pixels to `out`.
  void Convert(const uint8_t* coverage, int count, uint8_t* out) const;
};
