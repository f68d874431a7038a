/*
 * Lays out a line by walking a pen from the left padding and recording it before each character
 * and once after the last, so widths are differences of recorded positions. Drawing adds the same
 * padding, which keeps the text aligned with the measured boxes.
 */
#include "platform/text/string_layout.h"

#include <algorithm>

namespace platform::text {
namespace {
float Padding(const Font& font) { return font.Metrics().emHeight / 6; }
}  // namespace

StringLayout LayoutString(Font& font, std::wstring_view text, bool measureTrailingSpaces) {
  StringLayout layout;
  layout.padding = Padding(font);
  layout.positions.reserve(text.size() + 1);
  float pen = layout.padding;
  for (wchar_t c : text) {
    layout.positions.push_back(pen);
    pen += font.Advance(static_cast<char32_t>(c));
  }
  layout.positions.push_back(pen);
  size_t measured = text.size();
  if (!measureTrailingSpaces)
    while (measured > 0 && IsWhiteSpace(static_cast<char32_t>(text[measured - 1]))) --measured;
  layout.measured = measured;
  layout.box.width = layout.positions[measured] + layout.padding;
  layout.box.height = font.Metrics().lineSpacing;
  return layout;
}

LayoutBox CharacterRangeBox(const StringLayout& layout, size_t first, size_t count) {
  LayoutBox box;
  if (first >= layout.measured || count == 0) return box;
  // Limiting count before the addition keeps the sum from overflowing: with 5 measured characters,
  // first 2 and the largest possible count, last is 5.
  size_t last = std::min(layout.measured, first + std::min(count, layout.measured - first));
  box.x = layout.positions[first];
  box.width = layout.positions[last] - layout.positions[first];
  box.height = layout.box.height;
  return box;
}

void DrawLaidOut(Font& font, CoverageBitmap& target, float x, float y, std::wstring_view text,
                 uint8_t ink, const PixelBox* clip) {
  font.Draw(target, x + Padding(font), y, text, ink, clip);
}

}  // namespace platform::text
