/*
 * Builds the title screen's pictures from discs, triangles and boxes. The button sheet is five
 * 64-pixel rows, each a rounded box with its icon drawn over it, and the look picks one entry from
 * each of three parallel colour tables. The sky is a row-by-row gradient with stars and a moon
 * laid over it, so the drawing order matters.
 */
#include "tools/sample_art/title_art.h"

#include <algorithm>
#include <cmath>

#include "tools/sample_art/shapes.h"

namespace sample_art {

namespace {

constexpr int kTitleButtonWidth = 320;
constexpr int kTitleButtonHeight = 64;

void Disc(Canvas& canvas, double cx, double cy, double radius, uint32_t argb) {
  for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y) {
    for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
      if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) continue;
      // Distances are taken from pixel centres and the edge fades over one pixel: with radius 5, a
      // centre 5.2 away gets coverage 0.3. The loops reach a pixel beyond the radius to catch that
      // fade.
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
      if (coverage > 0.0) canvas.blend(x, y, argb, coverage);
    }
  }
}

void ButtonIcon(Canvas& canvas, int row, uint32_t ink) {
  const double top = row * kTitleButtonHeight;
  const double cx = kTitleButtonWidth / 2.0;
  const double cy = top + kTitleButtonHeight / 2.0;
  switch (row) {
    case 0:  // start: a play triangle
      FillTriangle(canvas, cx - 14, cy - 16, cx - 14, cy + 16, cx + 18, cy, ink);
      break;
    case 1:  // gallery: two picture frames
      RoundedBox(canvas, cx - 40, cy - 16, cx - 4, cy + 16, 3, 3, 0, ink);
      RoundedBox(canvas, cx + 4, cy - 16, cx + 40, cy + 16, 3, 3, 0, ink);
      break;
    case 4:  // import: an arrow into a box
      RoundedBox(canvas, cx - 22, cy - 4, cx + 22, cy + 18, 3, 3, 0, ink);
      canvas.fill_rect(static_cast<int>(cx - 3), static_cast<int>(cy - 20), static_cast<int>(cx + 3),
                       static_cast<int>(cy + 2), ink);
      FillTriangle(canvas, cx - 10, cy, cx + 10, cy, cx, cy + 10, ink);
      break;
    case 3:  // continue: a bookmark
      canvas.fill_rect(static_cast<int>(cx - 12), static_cast<int>(cy - 18), static_cast<int>(cx + 12),
                       static_cast<int>(cy + 6), ink);
      // The two triangles cross at (cx, cy + 12), leaving a notch below that point between two
      // tails that end at cy + 18.
      FillTriangle(canvas, cx - 12, cy + 6, cx + 12, cy + 6, cx - 12, cy + 18, ink);
      FillTriangle(canvas, cx + 12, cy + 6, cx + 12, cy + 18, cx - 12, cy + 6, ink);
      break;
    // Row 2 of the five lands here. The bars are 4 high on a step of 9, 120 and 80 wide in turn.
    default:  // staff roll: lines of text
      for (int i = 0; i < 4; ++i) {
        const double w = i % 2 == 0 ? 60 : 40;
        canvas.fill_rect(static_cast<int>(cx - w), static_cast<int>(cy - 15 + i * 9), static_cast<int>(cx + w),
                         static_cast<int>(cy - 11 + i * 9), ink);
      }
      break;
  }
}

}  // namespace

Canvas TitleBackground() {
  Canvas canvas(1280, 720);
  for (int y = 0; y < 720; ++y) {
    // Dividing by 719 gives the last row t = 1 and so the full colour (50, 64, 150).
    const double t = y / 719.0;
    const uint32_t colour = Argb(255, static_cast<int>(20 + 30 * t), static_cast<int>(24 + 40 * t), static_cast<int>(60 + 90 * t));
    canvas.fill_rect(0, y, 1280, y + 1, colour);
  }
  for (int i = 0; i < 24; ++i) {
    // The wrapped steps scatter the stars the same way on each run: i = 4 gives x = 1588 - 1280 =
    // 308 and y = 844 - 600 + 20 = 264.
    const double x = std::fmod(i * 397.0, 1280.0);
    const double y = std::fmod(i * 211.0, 300.0) + 20.0;
    Disc(canvas, x, y, 1.5 + (i % 3), Argb(200, 255, 255, 230));
  }
  Disc(canvas, 1040, 140, 60, Argb(255, 250, 240, 200));
  // Covers the moon's upper right, leaving a crescent at the lower left.
  Disc(canvas, 1060, 125, 56, Argb(255, 40, 56, 110));
  return canvas;
}

// `look` must be 0, 1 or 2, as it directly indexes the three-entry colour tables.
Canvas TitleButtons(int look) {
  Canvas canvas(kTitleButtonWidth, kTitleButtonHeight * 5);
  const uint32_t fill[3] = {Argb(200, 30, 40, 80), Argb(230, 60, 90, 170), Argb(240, 230, 190, 90)};
  const uint32_t outline[3] = {Argb(255, 160, 170, 210), Argb(255, 240, 240, 255), Argb(255, 255, 250, 220)};
  const uint32_t ink[3] = {Argb(255, 210, 215, 235), Argb(255, 255, 255, 255), Argb(255, 60, 40, 20)};
  for (int row = 0; row < 5; ++row) {
    const double top = row * kTitleButtonHeight;
    RoundedBox(canvas, 2, top + 2, kTitleButtonWidth - 2, top + kTitleButtonHeight - 2, 12, 2, fill[look], outline[look]);
    ButtonIcon(canvas, row, ink[look]);
  }
  return canvas;
}

Canvas StaffStandingPicture() {
  Canvas canvas(240, 360);
  Disc(canvas, 120, 70, 42, Argb(255, 240, 214, 190));
  FillTriangle(canvas, 120, 100, 40, 360, 200, 360, Argb(255, 150, 60, 80));
  Disc(canvas, 105, 66, 5, Argb(255, 40, 30, 30));
  Disc(canvas, 135, 66, 5, Argb(255, 40, 30, 30));
  return canvas;
}

}  // namespace sample_art
