/*
 * Draws the icon sheet from boxes and triangles. Each drawer receives the top left corner of its
 * cell and keeps its offsets within the cell's 20 pixels, so neighbours stay untouched;
 * ItemIconSheet decides which cell each one gets.
 */
#include "tools/sample_art/item_icon_art.h"

#include "tools/sample_art/shapes.h"

namespace sample_art {
namespace {

const uint32_t kIconOutline = Argb(0xFF, 0x20, 0x20, 0x30);

void Flask(Canvas& c, int x, int y) {
  RoundedBox(c, x + 4, y + 8, x + 16, y + 18, 4, 1, Argb(0xFF, 0xE0, 0x40, 0x50), kIconOutline);
  c.fill_rect(x + 8, y + 2, x + 12, y + 9, Argb(0xFF, 0xC0, 0xC8, 0xD8));
}

void Blade(Canvas& c, int x, int y) {
  // The light and the dark triangle share the edge from (16, 2) to (6, 14), which becomes the
  // ridge of the blade.
  FillTriangle(c, x + 16, y + 2, x + 18, y + 4, x + 6, y + 14, Argb(0xFF, 0xD8, 0xE0, 0xF0));
  FillTriangle(c, x + 16, y + 2, x + 4, y + 12, x + 6, y + 14, Argb(0xFF, 0xB0, 0xB8, 0xC8));
  c.fill_rect(x + 2, y + 14, x + 7, y + 18, Argb(0xFF, 0x80, 0x50, 0x20));
}

void Shield(Canvas& c, int x, int y) {
  RoundedBox(c, x + 3, y + 2, x + 17, y + 12, 2, 1, Argb(0xFF, 0x40, 0x70, 0xD0), kIconOutline);
  FillTriangle(c, x + 3, y + 11, x + 17, y + 11, x + 10, y + 19, Argb(0xFF, 0x40, 0x70, 0xD0));
}

void Ring(Canvas& c, int x, int y) {
  // The fill colour 0 has no alpha, so only the gold band shows.
  RoundedBox(c, x + 4, y + 6, x + 16, y + 18, 6, 2, 0, Argb(0xFF, 0xF0, 0xC8, 0x30));
  RoundedBox(c, x + 8, y + 2, x + 12, y + 6, 2, 1, Argb(0xFF, 0x60, 0xE0, 0xF0), kIconOutline);
}

void Scroll(Canvas& c, int x, int y) {
  RoundedBox(c, x + 3, y + 4, x + 17, y + 16, 1, 1, Argb(0xFF, 0xF0, 0xE0, 0xB0), kIconOutline);
  for (int line = 0; line < 3; ++line) c.fill_rect(x + 6, y + 7 + line * 3, x + 14, y + 8 + line * 3, kIconOutline);
}

void WornMark(Canvas& c, int x, int y) {
  RoundedBox(c, x + 3, y + 3, x + 17, y + 17, 7, 1, Argb(0xFF, 0x40, 0xC0, 0x60), kIconOutline);
  c.fill_rect(x + 8, y + 8, x + 12, y + 12, Argb(0xFF, 0xFF, 0xFF, 0xFF));
}

// The mark of the chosen value in the options lists.
void CheckMark(Canvas& c, int x, int y) {
  const uint32_t green = Argb(0xFF, 0x60, 0xF0, 0x80);
  // The first two triangles form the short arm and the last two the long one; both arms share the
  // edge from (9, 12) to (9, 16), so the tick has no gap.
  FillTriangle(c, x + 3, y + 10, x + 6, y + 8, x + 9, y + 16, green);
  FillTriangle(c, x + 6, y + 8, x + 9, y + 12, x + 9, y + 16, green);
  FillTriangle(c, x + 9, y + 12, x + 17, y + 3, x + 9, y + 16, green);
  FillTriangle(c, x + 17, y + 3, x + 18, y + 5, x + 9, y + 16, green);
}

}  // namespace

Canvas ItemIconSheet() {
  constexpr int kSide = kItemIconCell * kItemIconColumns;
  Canvas c(kSide, kSide);
  // The order here is the cell order that item texts rely on, so moving an entry changes their
  // icons. The loop's count of 5 must match the list.
  void (*const drawers[])(Canvas&, int, int) = {Flask, Blade, Shield, Ring, Scroll};
  for (int i = 0; i < 5; ++i) drawers[i](c, (i + 1) * kItemIconCell, 0);
  // Cell n lies in column n % 16 and row n / 16, so this is cell 16 and the check mark below is
  // cell 32.
  WornMark(c, 0, kItemIconCell);
  CheckMark(c, 0, 2 * kItemIconCell);
  return c;
}

}  // namespace sample_art
