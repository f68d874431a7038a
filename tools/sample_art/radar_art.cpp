/*
 * Draws the radar's marker atlas and the exclamation mark from rounded boxes and triangles, each
 * on a new canvas.
 */
#include "tools/sample_art/radar_art.h"

#include "tools/sample_art/shapes.h"

namespace sample_art {
namespace {

const uint32_t kWhite = Argb(0xFF, 0xFF, 0xFF, 0xFF);
constexpr int kQuarter = 32;

}  // namespace

Canvas RadarAtlas() {
  Canvas c(kQuarter * 2, kQuarter * 2);
  RoundedBox(c, 2, 2, 30, 30, 14, 3, 0, kWhite);
  // A radius of half the box's side turns the box into a circle: 12 for this 24-pixel box, 14 for
  // the 28-pixel ring.
  RoundedBox(c, kQuarter + 4, 4, kQuarter + 28, 28, 12, 2, kWhite, Argb(0xFF, 0x30, 0x30, 0x30));
  // The diamond's halves meet at y 48, a pixel boundary, so no pixel is shared between them.
  FillTriangle(c, 16, kQuarter + 3, 29, kQuarter + 16, 3, kQuarter + 16, kWhite);
  FillTriangle(c, 3, kQuarter + 16, 29, kQuarter + 16, 16, kQuarter + 29, kWhite);
  RoundedBox(c, kQuarter + 6, kQuarter + 6, kQuarter + 26, kQuarter + 26, 3, 2, kWhite, Argb(0xFF, 0x30, 0x30, 0x30));
  return c;
}

Canvas ExclamationImage() {
  Canvas c(128, 256);
  const uint32_t outline = Argb(0xFF, 0x60, 0x10, 0x00);
  const uint32_t fill = Argb(0xFF, 0xFF, 0xD0, 0x20);
  RoundedBox(c, 36, 8, 92, 176, 24, 8, fill, outline);
  RoundedBox(c, 36, 192, 92, 248, 28, 8, fill, outline);
  return c;
}

}  // namespace sample_art
