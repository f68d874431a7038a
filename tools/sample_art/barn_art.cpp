#include "tools/sample_art/barn_art.h"

#include "tools/sample_art/shapes.h"

namespace sample_art {

Canvas BarnBackground() {
  Canvas canvas(1280, 720);
  // Planks of alternating shade, darker towards the floor.
  for (int x = 0; x < 1280; x += 64) {
    const int shade = (x / 64) % 2 == 0 ? 0 : 12;
    canvas.fill_rect(x, 0, x + 62, 520, Argb(255, 118 - shade, 76 - shade, 44 - shade));
    canvas.fill_rect(x + 62, 0, x + 64, 520, Argb(255, 60, 36, 20));
  }
  canvas.fill_rect(0, 500, 1280, 520, Argb(255, 70, 44, 26));
  // Hay on the floor.
  for (int y = 520; y < 720; ++y) canvas.fill_rect(0, y, 1280, y + 1, Argb(255, 200 - (y - 520) / 4, 170 - (y - 520) / 4, 90));
  // Two stalls with their gates.
  for (int left : {760, 1010}) {
    RoundedBox(canvas, left, 300, left + 220, 520, 4, 4, Argb(255, 150, 100, 56), Argb(255, 80, 50, 28));
    for (int bar = 0; bar < 5; ++bar) canvas.fill_rect(left + 20 + bar * 44, 320, left + 30 + bar * 44, 500, Argb(255, 96, 60, 32));
  }
  return canvas;
}

}  // namespace sample_art
