/*
 * Paints 64-pixel square tiles in code. The floor, wall and path share one block-and-joint painter
 * and differ in block size, shift and colours; the path then gets a half-strength stripe down its
 * middle. The water skips that painter and sets two slanted line patterns on a translucent fill.
 */
#include "tools/sample_art/stage_textures.h"

namespace sample_art {

namespace {

constexpr int kStageSize = kStageTextureSize;

// Joints of `width` x `height` blocks, every other course shifted by `shift`.
Canvas Courses(int width, int height, int shift, uint32_t stone, uint32_t joint) {
  Canvas canvas(kStageSize, kStageSize, stone);
  for (int y = 0; y < kStageSize; ++y)
    for (int x = 0; x < kStageSize; ++x) {
      const int course = y / height;
      // With width 16 and shift 8, x = 8 in course 1 gives 16 % 16 = 0, a joint, while course 0
      // has joints at 0 and 16.
      const int along = (x + (course % 2) * shift) % width;
      if (y % height == 0 || along == 0) canvas.set(x, y, joint);
    }
  return canvas;
}

}  // namespace

Canvas StageFloorTexture() { return Courses(32, 32, 0, Argb(255, 200, 194, 180), Argb(255, 120, 114, 104)); }

// Height 8 makes 8 courses, an even count, so the half-block shift carries on across stacked
// tiles.
Canvas StageWallTexture() { return Courses(16, 8, 8, Argb(255, 150, 140, 128), Argb(255, 84, 78, 70)); }

Canvas StagePathTexture() {
  Canvas canvas = Courses(16, 16, 8, Argb(255, 176, 164, 140), Argb(255, 110, 100, 84));
  // Wear down the middle, where feet go.
  for (int y = 0; y < kStageSize; ++y)
    for (int x = kStageSize / 4; x < kStageSize * 3 / 4; ++x) canvas.blend(x, y, Argb(255, 196, 186, 164), 0.5);
  return canvas;
}

Canvas StageWaterTexture() {
  Canvas canvas(kStageSize, kStageSize, Argb(200, 40, 90, 140));
  for (int y = 0; y < kStageSize; ++y)
    for (int x = 0; x < kStageSize; ++x)
      if ((x + 2 * y) % 16 == 0 || (3 * x + y) % 23 == 0) canvas.set(x, y, Argb(220, 120, 170, 210));
  return canvas;
}

}  // namespace sample_art
