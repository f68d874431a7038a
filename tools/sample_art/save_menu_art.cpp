/*
 * Draws the menu pictures from circles, boxes and triangles and pairs each with the name it is
 * stored under. The header marks share one drawing routine and differ in colour and arrow
 * direction; the badges share another and differ in colour and dot count. Later shapes cover
 * earlier ones, so the drawing order matters.
 */
#include "tools/sample_art/save_menu_art.h"

#include <algorithm>
#include <cmath>

#include "tools/sample_art/shapes.h"

namespace sample_art {
namespace {

const uint32_t kSaveOutline = Argb(0xFF, 0x10, 0x18, 0x28);
const uint32_t kLight = Argb(0xFF, 0xF0, 0xF4, 0xFF);

// A round badge of the kind's colour with an arrow: down into a tray for the writing kinds,
// up out of it for the reading ones.
Canvas HeaderMark(uint32_t colour, bool writing) {
  Canvas c(96, 96);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      const double d = std::hypot(x + 0.5 - 48, y + 0.5 - 48);
      // The disc ends at radius 44 and its outer 4 pixels are the outline. The weight fades the
      // last pixel: at distance 43.5 it is 0.5.
      if (d <= 44) c.blend(x, y, d > 40 ? kSaveOutline : colour, std::min(1.0, 44 - d));
    }
  }
  c.fill_rect(26, 62, 70, 70, kLight);  // the tray
  c.fill_rect(26, 54, 32, 70, kLight);
  c.fill_rect(64, 54, 70, 70, kLight);
  // The shaft runs a little way into the arrowhead, rows 38 to 40 when writing and 30 to 34 when
  // reading, so that no gap shows between them.
  c.fill_rect(44, writing ? 18 : 30, 52, writing ? 40 : 52, kLight);
  if (writing) {
    FillTriangle(c, 34, 38, 62, 38, 48, 56, kLight);
  } else {
    FillTriangle(c, 34, 34, 62, 34, 48, 16, kLight);
  }
  return c;
}

Canvas Bin() {
  Canvas c(64, 80);
  const uint32_t body = Argb(0xFF, 0x8C, 0x96, 0xA8);
  RoundedBox(c, 10, 20, 54, 76, 4, 2, body, kSaveOutline);
  RoundedBox(c, 4, 10, 60, 20, 3, 2, body, kSaveOutline);
  // The handle reaches 2 rows into the lid, which starts at y 10, and is drawn last so that it
  // lies on top.
  RoundedBox(c, 24, 2, 40, 12, 3, 2, body, kSaveOutline);
  for (int x : {20, 31, 42}) c.fill_rect(x, 28, x + 3, 68, kSaveOutline);
  return c;
}

// A rounded tag with a row of dots standing for its word.
Canvas Badge(uint32_t colour, int dots) {
  Canvas c(48, 20);
  RoundedBox(c, 0.5, 0.5, 47.5, 19.5, 6, 1.5, colour, kSaveOutline);
  // Each dot takes 8 pixels, 4 of them painted, centred on x 24: three dots start at 12 and fill
  // 13-16, 21-24 and 29-32.
  const int start = 24 - dots * 4;
  for (int i = 0; i < dots; ++i) c.fill_rect(start + i * 8 + 1, 8, start + i * 8 + 5, 12, kSaveOutline);
  return c;
}

Canvas EmptyThumbnail() {
  Canvas c(160, 90, Argb(0xFF, 0x20, 0x26, 0x34));
  const uint32_t line = Argb(0xFF, 0x38, 0x42, 0x58);
  for (int x = 0; x < 160; ++x) {
    // The two strokes form a cross from corner to corner. At x 159 y is 89, so the strokes reach
    // rows 90 and -1, and fill_rect has to clip them.
    const int y = x * 90 / 160;
    c.fill_rect(x, y, x + 1, y + 2, line);
    c.fill_rect(x, 89 - y - 1, x + 1, 89 - y + 1, line);
  }
  return c;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> SaveMenuPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("load", HeaderMark(Argb(0xFF, 0x9B, 0x50, 0x50), false));
  pictures.emplace_back("save", HeaderMark(Argb(0xFF, 0x3C, 0x64, 0xA0), true));
  pictures.emplace_back("import_src", HeaderMark(Argb(0xFF, 0x50, 0x8C, 0x50), false));
  pictures.emplace_back("export_src", HeaderMark(Argb(0xFF, 0x8C, 0x78, 0x3C), false));
  pictures.emplace_back("export_dest", HeaderMark(Argb(0xFF, 0x78, 0x50, 0x8C), true));
  pictures.emplace_back("bin", Bin());
  pictures.emplace_back("new", Badge(Argb(0xFF, 0xFF, 0xE0, 0x40), 3));
  pictures.emplace_back("quick", Badge(Argb(0xFF, 0x60, 0xD0, 0xFF), 5));
  pictures.emplace_back("thumbnail_empty", EmptyThumbnail());
  return pictures;
}

}  // namespace sample_art
