/*
 * Draws two atlases for the battle display. FooterAtlas stacks frames and gauges in rows of 8
 * pixels, and MarksAtlas sets status marks in 24-pixel cells above a row of page arrows. The
 * helpers keep no state: each draws at the row or left edge it is given, so the two atlas
 * functions alone fix the layout, and code that cuts pieces out must use the same positions.
 */
#include "tools/sample_art/battle_hud_art.h"

#include <algorithm>

#include "tools/sample_art/shapes.h"

namespace sample_art {

namespace {

constexpr int kRow = 8;
constexpr int kKinds = 5;
constexpr int kMark = 24;
// Six arrows of 16 pixels are as wide as four marks of 24, so both rows of the marks atlas fill
// its 96 pixels.
constexpr int kArrowWidth = 16;

// Kinds 13, 12, any other, 8, and 9 to 11, in the order of their ids.
uint32_t KindColour(int kind_index) {
  switch (kind_index) {
    case 0: return Argb(255, 240, 196, 64);
    case 1: return Argb(255, 176, 96, 224);
    case 2: return Argb(255, 224, 72, 60);
    case 3: return Argb(255, 96, 208, 96);
    // Covers index 4; a kind added without its own case would share this blue.
    default: return Argb(255, 84, 152, 240);
  }
}

void DrawFrame(Canvas& canvas, int row, uint32_t outline) {
  const double top = row * kRow;
  RoundedBox(canvas, 0.0, top, 56.0, top + kRow, 3.0, 1.0, Argb(200, 16, 16, 22), outline);
}

void DrawGauge(Canvas& canvas, int row, uint32_t colour) {
  const int top = row * kRow;
  canvas.fill_rect(0, top, 52, top + 4, colour);
  // Painted after the colour, as a white highlight on the topmost of the gauge's 4 pixel rows.
  canvas.fill_rect(0, top, 52, top + 1, Argb(255, 255, 255, 255));
}

void DrawDrop(Canvas& canvas, int left) {
  const uint32_t green = Argb(255, 120, 200, 60);
  RoundedBox(canvas, left + 6, 9, left + 18, 21, 6.0, 1.0, green, Argb(255, 40, 90, 20));
  // The triangle's base lies inside the round body, which starts at 9, so the two merge into one
  // drop; it also covers the outline where they meet.
  FillTriangle(canvas, left + 7, 13, left + 17, 13, left + 12, 2, green);
  canvas.fill_rect(left + 9, 13, left + 11, 16, Argb(255, 220, 255, 180));
}

void DrawSleep(Canvas& canvas, int left) {
  const uint32_t blue = Argb(255, 120, 170, 255);
  // The first letter is 8 pixels wide at the lower left, the second 10 pixels wide, 9 further
  // right and 9 higher.
  for (const int scale : {0, 1}) {
    const int x = left + 3 + scale * 9;
    const int y = 12 - scale * 9;
    const int size = 8 + scale * 2;
    canvas.fill_rect(x, y, x + size, y + 2, blue);
    canvas.fill_rect(x, y + size - 2, x + size, y + size, blue);
    // The two triangles share an edge and together form the slanted stroke from the top bar to the
    // bottom one.
    FillTriangle(canvas, x + size - 2, y + 2, x + size, y + 2, x + 2, y + size - 2, blue);
    FillTriangle(canvas, x + size, y + 2, x + 2, y + size - 2, x, y + size - 2, blue);
  }
}

// Four corners pointing at the middle, as the veins of an angry face; the second frame swells.
void DrawAngry(Canvas& canvas, int left, bool swollen) {
  const uint32_t red = Argb(255, 230, 40, 40);
  const uint32_t edge = Argb(255, 110, 0, 0);
  // With the edge's extra pixel, a reach of 11 spans 0 to 24 and fills the cell exactly; a longer
  // one would spill into the neighbouring mark.
  const int reach = swollen ? 11 : 9;
  const int c = 12;
  for (const int sx : {-1, 1}) {
    for (const int sy : {-1, 1}) {
      // The corner's inner edge lies 2 pixels from the middle; each arm is 3 pixels thick.
      const int x_near = sx < 0 ? c - 5 : c + 2;
      const int y_near = sy < 0 ? c - 5 : c + 2;
      const int x_far = sx < 0 ? c - reach : c + reach;
      const int y_far = sy < 0 ? c - reach : c + reach;
      // Orders the ends for either side. With a reach of 9, the left arm spans 3 to 10 and the
      // right one 14 to 21, both 7 pixels long.
      const int x0 = std::min(x_near, x_far), x1 = std::max(x_near + 3, x_far);
      const int y0 = std::min(y_near, y_far), y1 = std::max(y_near + 3, y_far);
      // The edge goes first, one pixel larger all round, and the red then covers all but its rim.
      // Doing both arms in each pass keeps a dark line out of their joint.
      for (const int pass : {1, 0}) {
        const uint32_t colour = pass != 0 ? edge : red;
        canvas.fill_rect(left + x0 - pass, y_near - pass, left + x1 + pass, y_near + 3 + pass, colour);
        canvas.fill_rect(left + x_near - pass, y0 - pass, left + x_near + 3 + pass, y1 + pass, colour);
      }
    }
  }
}

// A page arrow in a 16 x 24 cell on the second row: look 0 normal, 1 hovered (brighter),
// 2 pressed (darker and one pixel lower, as if pushed in).
void DrawPageArrow(Canvas& canvas, int left, bool right, int look) {
  const uint32_t fill = look == 1 ? Argb(255, 255, 224, 96) : look == 2 ? Argb(255, 176, 150, 60)
                                                                          : Argb(255, 230, 230, 236);
  const uint32_t edge = Argb(255, 30, 30, 40);
  const double top = kMark + 5 + (look == 2 ? 1 : 0);
  // The two directions mirror each other, both 9 pixels from base to tip.
  const double tip = right ? left + 13 : left + 3;
  const double base = right ? left + 4 : left + 12;
  // A larger triangle underneath leaves the outline showing: 1 pixel behind the base and 1.5
  // beyond the tip.
  FillTriangle(canvas, base - (right ? 1 : -1), top - 1.5, base - (right ? 1 : -1), top + 15.5,
               tip + (right ? 1.5 : -1.5), top + 7, edge);
  FillTriangle(canvas, base, top, base, top + 14, tip, top + 7, fill);
}

}  // namespace

Canvas FooterAtlas() {
  // Four blocks of five rows, 160 pixels high: frames in their kind's colour, frames in orange,
  // then two equal blocks of gauges.
  Canvas canvas(64, 4 * kKinds * kRow, 0);
  for (int alternate = 0; alternate < 2; ++alternate) {
    for (int kind = 0; kind < kKinds; ++kind) {
      const int row = alternate * kKinds + kind;
      DrawFrame(canvas, row, alternate != 0 ? Argb(255, 255, 149, 43) : KindColour(kind));
      // A gauge always lies ten rows below its frame: alternate 1 with kind 2 has its frame in row
      // 7 and its gauge in row 17, at y 136.
      DrawGauge(canvas, 2 * kKinds + row, KindColour(kind));
    }
  }
  return canvas;
}

Canvas MarksAtlas() {
  Canvas canvas(4 * kMark, 2 * kMark, 0);
  DrawDrop(canvas, 0);
  DrawSleep(canvas, kMark);
  DrawAngry(canvas, 2 * kMark, false);
  DrawAngry(canvas, 3 * kMark, true);
  // Left arrows stand at x 0, 16 and 32 and right ones at 48, 64 and 80, each in the order of the
  // looks.
  for (int look = 0; look < 3; ++look) {
    DrawPageArrow(canvas, look * kArrowWidth, false, look);
    DrawPageArrow(canvas, (3 + look) * kArrowWidth, true, look);
  }
  return canvas;
}

}  // namespace sample_art
