#pragma once
// One line of text laid out the way the game's original text library measures it: a layout box
// with a padding of one sixth of the em on each side, trailing white space left out unless
// asked for, and the boxes of character ranges inside it.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text/font.h"

namespace platform::text {

struct LayoutBox {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

struct StringLayout {
  float padding = 0;             // left and right of the text
  LayoutBox box;                 // at the origin
  std::vector<float> positions;  // pen x of each character inside the box, one more at the end
  size_t measured = 0;           // characters the box counts
};

StringLayout LayoutString(Font& font, std::wstring_view text, bool measureTrailingSpaces);

// The box of characters [first, first + count) inside the layout; empty when none of them is
// measured.
LayoutBox CharacterRangeBox(const StringLayout& layout, size_t first, size_t count);

// Draws the text with its layout box's top-left corner at (x, y), clipped to `clip` if given.
void DrawLaidOut(Font& font, CoverageBitmap& target, float x, float y, std::wstring_view text,
                 uint8_t ink, const PixelBox* clip = nullptr);

}  // namespace platform::text
