#include "tools/sample_art/figure_texture.h"

namespace sample_art {

Canvas FigureTexture() {
  constexpr int kThread = 4;
  constexpr int kRim = 2;
  Canvas canvas(kFigureTextureSize, kFigureTextureSize, Argb(255, 240, 240, 236));
  for (int y = 0; y < kFigureTextureSize; ++y)
    for (int x = 0; x < kFigureTextureSize; ++x) {
      // Threads over and under: the cell's parity decides which way the thread runs on top.
      const bool across = ((x / kThread) + (y / kThread)) % 2 == 0;
      const int along = across ? x % kThread : y % kThread;
      if (along == 0) canvas.set(x, y, Argb(255, 214, 212, 206));
      const bool rim = x < kRim || y < kRim || x >= kFigureTextureSize - kRim || y >= kFigureTextureSize - kRim;
      if (rim) canvas.set(x, y, Argb(255, 176, 172, 166));
    }
  return canvas;
}

}  // namespace sample_art
