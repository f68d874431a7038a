/*
 * Paints the battle HUD's status sheet and three small portraits from rectangles, triangles and
 * rounded boxes. HudStatusAtlas makes one transparent canvas and passes it to six painters, which
 * fill fixed places that do not overlap, so the painters may run in any order. Within a painter
 * the order does count, because later shapes cover earlier ones. The coordinates must agree with
 * the positions listed in the header. BattleFaces is separate and gives each portrait its own
 * canvas.
 */
#include "tools/sample_art/battle_hud_drawer_art.h"

#include "tools/sample_art/shapes.h"

namespace sample_art {

namespace {

// Alpha 210 of 255 lets roughly a sixth of the scene behind show through the panels.
const uint32_t kPanel = Argb(210, 18, 22, 34);
const uint32_t kEdge = Argb(255, 150, 170, 210);
const uint32_t kInk = Argb(255, 250, 250, 240);

// Seven segments: top, upper right, lower right, bottom, lower left, upper left, middle.
constexpr unsigned char kHudSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Bit 0 of the mask is the top segment and bit 6 the middle one. For 4 the mask 0x66 has bits 1,
// 2, 5 and 6 set: both right strokes, the upper left and the middle. `digit` must be 0 to 9, since
// it indexes the table unchecked.
void Digit(Canvas& canvas, int left, int top, int width, int height, int digit, int stroke) {
  const unsigned char on = kHudSegments[digit];
  // The upper strokes run down to mid + stroke and the lower ones start at mid, so they overlap on
  // the middle bar's rows and leave no gap when that bar is off. A 16 high digit with stroke 2 has
  // its middle bar 7 rows down.
  const int mid = top + (height - stroke) / 2;
  const int right = left + width;
  const int bottom = top + height;
  if (on & 0x01) canvas.fill_rect(left, top, right, top + stroke, kInk);
  if (on & 0x02) canvas.fill_rect(right - stroke, top, right, mid + stroke, kInk);
  if (on & 0x04) canvas.fill_rect(right - stroke, mid, right, bottom, kInk);
  if (on & 0x08) canvas.fill_rect(left, bottom - stroke, right, bottom, kInk);
  if (on & 0x10) canvas.fill_rect(left, mid, left + stroke, bottom, kInk);
  if (on & 0x20) canvas.fill_rect(left, top, left + stroke, mid + stroke, kInk);
  if (on & 0x40) canvas.fill_rect(left, mid, right, mid + stroke, kInk);
}

void Slash(Canvas& canvas, int left, int top, int width, int height) {
  // The two triangles share the diagonal from top right to bottom left and together form a slanted
  // bar, 2 pixels wide at both ends.
  FillTriangle(canvas, left + width - 2, top, left + width, top, left, top + height, kInk);
  FillTriangle(canvas, left + width, top, left + 2, top + height, left, top + height, kInk);
}

void Percent(Canvas& canvas, int left, int top, int width, int height) {
  Slash(canvas, left, top, width, height);
  canvas.fill_rect(left, top, left + 2, top + 2, kInk);
  canvas.fill_rect(left + width - 2, top + height - 2, left + width, top + height, kInk);
}

void Frames(Canvas& canvas) {
  RoundedBox(canvas, 0, 0, 260, 40, 6.0, 1.5, kPanel, kEdge);
  RoundedBox(canvas, 0, 40, 160, 66, 5.0, 1.0, kPanel, kEdge);
  RoundedBox(canvas, 0, 66, 140, 93, 5.0, 1.5, kPanel, Argb(255, 200, 120, 220));
}

// The MP frame leaves room for twenty pips right of its number; the TP and floor frames stand left
// of the screen's right edge.
void ReadoutFrames(Canvas& canvas) {
  RoundedBox(canvas, 0, 150, 336, 186, 6.0, 1.5, kPanel, Argb(255, 90, 150, 240));
  // The small plate goes on after its frame, or the panel would cover it. Fill and edge share one
  // colour and the edge width is 0, so it shows no outline.
  RoundedBox(canvas, 8, 160, 44, 176, 3.0, 0.0, Argb(255, 40, 70, 150), Argb(255, 40, 70, 150));
  RoundedBox(canvas, 0, 190, 110, 226, 6.0, 1.5, kPanel, Argb(255, 240, 170, 70));
  RoundedBox(canvas, 8, 200, 30, 216, 3.0, 0.0, Argb(255, 150, 100, 40), Argb(255, 150, 100, 40));
  RoundedBox(canvas, 120, 190, 230, 226, 6.0, 1.5, kPanel, Argb(255, 110, 200, 130));
  RoundedBox(canvas, 128, 200, 150, 216, 3.0, 0.0, Argb(255, 50, 120, 70), Argb(255, 50, 120, 70));
}

void Pips(Canvas& canvas) {
  // A radius of half the 10 pixel side turns the box into a disc.
  RoundedBox(canvas, 0, 230, 10, 240, 5.0, 1.0, Argb(255, 90, 170, 255), Argb(255, 220, 240, 255));
  RoundedBox(canvas, 12, 230, 22, 240, 5.0, 1.0, Argb(255, 30, 36, 60), Argb(255, 90, 110, 150));
}

void Badge(Canvas& canvas) {
  RoundedBox(canvas, 160, 40, 182, 52, 3.0, 1.0, Argb(255, 60, 90, 160), kEdge);
  // "L" and "v" in two strokes each.
  canvas.fill_rect(164, 42, 166, 50, kInk);
  canvas.fill_rect(164, 48, 169, 50, kInk);
  // Both triangles end in the same point (175, 50), which closes the foot of the "v".
  FillTriangle(canvas, 171, 44, 173, 44, 175, 50, kInk);
  FillTriangle(canvas, 177, 44, 179, 44, 175, 50, kInk);
}

void Cards(Canvas& canvas) {
  RoundedBox(canvas, 180, 66, 196, 86, 2.0, 1.0, Argb(255, 40, 24, 56), Argb(255, 200, 160, 230));
  const uint32_t colours[3] = {Argb(255, 170, 90, 230), Argb(255, 230, 90, 160), Argb(255, 250, 200, 90)};
  // k / 3 gives three segments to each colour: 0 to 2, 3 to 5 and 6 to 8. The last one covers rows
  // 106 to 109.
  for (int k = 0; k < 9; ++k) canvas.fill_rect(210, 66 + 5 * k, 222, 70 + 5 * k, colours[k / 3]);
}

void Digits(Canvas& canvas) {
  // A step one pixel wider than the digit leaves a clear column between neighbours. The slash and
  // percent sign below continue the small row as its cells 10 and 11, at 8 * 10 and 8 * 11.
  for (int i = 0; i < 10; ++i) Digit(canvas, 11 * i, 110, 10, 16, i, 2);
  for (int i = 0; i < 10; ++i) Digit(canvas, 8 * i, 130, 7, 11, i, 1);
  Slash(canvas, 80, 130, 7, 11);
  Percent(canvas, 88, 130, 7, 11);
}

Canvas Face(uint32_t skin, uint32_t hair) {
  Canvas canvas(32, 32, Argb(255, 30, 34, 48));
  RoundedBox(canvas, 6, 6, 26, 30, 9.0, 1.0, skin, Argb(255, 60, 40, 30));
  // The hair is drawn over the head and ends at row 13, above the eyes that start at row 17.
  RoundedBox(canvas, 5, 3, 27, 13, 5.0, 0.0, hair, hair);
  canvas.fill_rect(11, 17, 13, 20, Argb(255, 20, 20, 20));
  canvas.fill_rect(19, 17, 21, 20, Argb(255, 20, 20, 20));
  return canvas;
}

}  // namespace

Canvas HudStatusAtlas() {
  // The lowest piece ends at row 240 and the widest at column 336, so a small margin stays clear.
  // Anything placed beyond the canvas is clipped without an error.
  Canvas canvas(340, 242, 0);
  Frames(canvas);
  ReadoutFrames(canvas);
  Pips(canvas);
  Badge(canvas);
  Cards(canvas);
  Digits(canvas);
  return canvas;
}

std::vector<std::pair<std::string, Canvas>> BattleFaces() {
  return {{"ch001", Face(Argb(255, 240, 200, 170), Argb(255, 90, 60, 40))},
          {"ch002", Face(Argb(255, 230, 190, 160), Argb(255, 200, 200, 220))},
          {"ch003", Face(Argb(255, 250, 210, 180), Argb(255, 200, 60, 60))}};
}

}  // namespace sample_art
