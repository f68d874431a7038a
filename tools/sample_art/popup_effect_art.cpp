/*
 * Draws the damage digits and two word labels from a small built-in bitmap font and returns them
 * as named canvases. The digit sheet and the labels only work out positions, block sizes and
 * colours; both pass each character to one glyph painter, which looks up its bits and fills a
 * square for each set bit. New text needs its letters in the font table first.
 */
#include "tools/sample_art/popup_effect_art.h"

#include <cstdint>
#include <string>

namespace sample_art {
namespace {

// Five-column rows of a 5 x 7 glyph, bit 4 the leftmost column.
struct glyph_t {
  char letter;
  uint8_t rows[7];
};

constexpr glyph_t kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
};

const glyph_t* FindGlyph(char letter) {
  for (const glyph_t& glyph : kGlyphs) {
    if (glyph.letter == letter) return &glyph;
  }
  return nullptr;
}

// The glyph in blocks of `block` pixels, outlined in black so it reads over any scene.
void DrawGlyph(Canvas& canvas, int left, int top, int block, char letter, uint32_t color) {
  const glyph_t* glyph = FindGlyph(letter);
  // A character without a glyph draws nothing, yet Label still leaves its space.
  if (glyph == nullptr) return;
  // The whole black outline goes down before the colour. In a single pass, each block's outline
  // would cut into the coloured blocks already drawn beside it.
  for (int pass = 0; pass < 2; ++pass) {
    const int grow = pass == 0 ? 1 : 0;
    const uint32_t ink = pass == 0 ? Argb(255, 0, 0, 0) : color;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        // Bit 4 is column 0, so 0x04 sets only the middle column, 2.
        if (((glyph->rows[row] >> (4 - col)) & 1) == 0) continue;
        const int x = left + col * block;
        const int y = top + row * block;
        canvas.fill_rect(x - grow, y - grow, x + block + grow, y + block + grow, ink);
      }
    }
  }
}

Canvas DigitSheet() {
  Canvas sheet(320, 192);
  const uint32_t rowColors[5] = {Argb(255, 255, 255, 255), Argb(255, 255, 90, 70), Argb(255, 110, 255, 110),
                                 Argb(255, 255, 220, 80), Argb(255, 120, 170, 255)};
  for (int row = 0; row < 5; ++row) {
    // The last row is smaller: four rows of 40 and one of 32 make up the 192 pixels. Its digits
    // are 20 x 28 instead of 25 x 35, which leaves room for the outline in either cell.
    const int block = row == 4 ? 4 : 5;
    const int cellHeight = row == 4 ? 32 : 40;
    for (int digit = 0; digit < 10; ++digit) {
      const int left = 32 * digit + (32 - 5 * block) / 2;
      // Stepping by 40 holds for the last row too, since the rows above it are all 40 high.
      const int top = 40 * row + (cellHeight - 7 * block) / 2;
      DrawGlyph(sheet, left, top, block, static_cast<char>('0' + digit), rowColors[row]);
    }
  }
  return sheet;
}

Canvas Label(const std::string& text, uint32_t color) {
  Canvas label(128, 64);
  constexpr int kBlock = 4;
  // Each letter takes five blocks and a gap of one, with no gap after the last: four letters give
  // 4 * 24 - 4 = 92, so left is 18. Five letters still fit the 128 pixels; six would need 140.
  const int width = static_cast<int>(text.size()) * 6 * kBlock - kBlock;
  const int left = (128 - width) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    DrawGlyph(label, left + static_cast<int>(i) * 6 * kBlock, (64 - 7 * kBlock) / 2, kBlock, text[i], color);
  }
  return label;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> PopupEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("bt_number", DigitSheet());
  pictures.emplace_back("bt_miss", Label("MISS", Argb(255, 200, 220, 255)));
  pictures.emplace_back("B_lvup", Label("LVUP", Argb(255, 255, 230, 90)));
  return pictures;
}

}  // namespace sample_art
