#pragma once
// The frames of a sprite sheet laid out in rows of cells, played over a duration.
#include <cstdint>

#include "vlib/math/ease_functions.h"

struct SSpriteSheet {
  static constexpr int32_t kLoop = 1;
  static constexpr int32_t kHoldLast = 2;  // any other mode shows the first frame once done

  int32_t mode = kLoop;
  double duration = 0.0;  // seconds of one pass
  float cellWidth = 0.0f;   // image UV units
  float cellHeight = 0.0f;
  uint32_t columns = 1;
  uint32_t rows = 1;  // carried along; the frame position needs only the columns
  uint32_t frameCount = 1;
  int32_t firstFrame = 0;
  EaseFn easing = EaseLinear;

  // The frame shown at `elapsed`.
  uint32_t FrameAt(double elapsed) const;
  // Its rectangle (left, top, right, bottom) in image UV units.
  void GetFrameRect(double elapsed, float out[4]) const;
  // Maps a UV rectangle given in units of one frame into the frame shown at `elapsed`.
  void MapIntoFrame(double elapsed, float uv[4]) const;
};
