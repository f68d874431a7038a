#pragma once
// The sprite sheet of the library's one-shot sprites: square cells in a grid of `columns` ×
// `rows`, played once over the sprite's life and held on the last frame.
#include <cstdint>

#include "effect/billboard/sprite_sheet.h"

namespace efEffect {

inline SSpriteSheet HoldLastSheet(double duration, uint32_t columns, uint32_t rows, uint32_t frameCount,
                                  int32_t firstFrame, EaseFn easing) {
  SSpriteSheet sheet;
  sheet.mode = SSpriteSheet::kHoldLast;
  sheet.duration = duration;
  sheet.cellWidth = 1.0f / static_cast<float>(columns);
  sheet.cellHeight = 1.0f / static_cast<float>(rows);
  sheet.columns = columns;
  sheet.rows = rows;
  sheet.frameCount = frameCount;
  sheet.firstFrame = firstFrame;
  sheet.easing = easing;
  return sheet;
}

}  // namespace efEffect
