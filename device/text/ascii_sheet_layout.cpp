/*
 * Packs boxes greedily into rows, wrapping at the right edge, and gives up when one overruns the
 * sheet.
 */
#include "device/text/ascii_sheet_layout.h"

#include <algorithm>

bool LayoutAsciiSheet(int side, const AsciiBox (&boxes)[kAsciiSheetCharacters],
                      platform::win::RECT (&places)[kAsciiSheetCharacters]) {
  const int gap = side / 40 + 2;
  int x = 0;
  int y = 0;
  int tallest = 0;
  for (int i = 0; i < kAsciiSheetCharacters; ++i) {
    const AsciiBox& box = boxes[i];
    if (box.width > side || box.height > side) return false;
    if (x + box.width > side) {
      x = 0;
      y += tallest;
    }
    if (y + box.height > side) return false;
    places[i] = platform::win::RECT{x, y, x + box.width, y + box.height};
    // Never reset between rows, so each wrap steps down by the tallest box placed so far.
    tallest = std::max(tallest, box.height);
    x += box.width + gap;
  }
  return true;
}
