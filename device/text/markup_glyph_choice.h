#pragma once
// Where a character of marked-up text comes from (the ASCII sheet, the glyph cache or nowhere)
// and how far it moves the pen, by the font's kind: proportional fonts keep each glyph's own
// advance; the others step by the ASCII metrics, half an em or one em.
#include <cstdint>

#include "device/text/d3d_font.h"

struct FontGlyphChoice {
  GlyphTexturePair* texture = nullptr;  // null: nothing to draw
  bool fromCache = false;
  platform::win::RECT rect{};           // in the texture
  float advance = 0.0f;                 // unscaled
  bool metricAdvance = false;           // the advance is an ASCII metric width - 2
};

// `useCache` false leaves the glyph cache untouched where the advance does not need it (the
// texture is then left out for cache glyphs).
FontGlyphChoice ChooseFontGlyph(D3DFont::SSharedObject& font, uint16_t code, bool doubleByte,
                                bool useCache);
