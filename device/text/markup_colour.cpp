/*
 * Works on the packed ARGB bytes with integer arithmetic, turning a tag's number into a text
 * colour and a text colour into an icon tint.
 */
#include "device/text/markup_colour.h"

#include <algorithm>

D3DCOLOR MarkupTagColour(uint32_t value, bool hasDigits, D3DCOLOR defaultColor) {
  if (!hasDigits || value == 0) return defaultColor;
  if (value < 0x1000000) value |= 0xFF000000;
  // A tag alpha of 0x80 under a default alpha of 0x80 gives 128 * 128 / 255 = 64.
  const uint32_t alpha = (value >> 24) * (defaultColor >> 24) / 255;
  return (alpha << 24) | (value & 0xFFFFFF);
}

D3DCOLOR MarkupIconTint(D3DCOLOR color, bool grey) {
  const uint32_t alpha = color & 0xFF000000;
  if (!grey) return alpha | 0xFFFFFF;
  const uint32_t r = (color >> 16) & 0xFF;
  const uint32_t g = (color >> 8) & 0xFF;
  const uint32_t b = color & 0xFF;
  const uint32_t lightness = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
  return alpha | (lightness << 16) | (lightness << 8) | lightness;
}
