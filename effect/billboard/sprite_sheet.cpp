/*
 * Picks a sprite frame from the eased time and maps a rectangle into that frame's cell.
 */
#include "effect/billboard/sprite_sheet.h"

#include <cmath>

namespace {

// Truncation toward zero to unsigned, with what lies outside the range (NaN included) as 0 or the
// largest value.
uint32_t TruncatedUnsigned(double value) {
  if (!(value > 0.0)) return 0;
  return value >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(value);
}

}  // namespace

uint32_t SSpriteSheet::FrameAt(double elapsed) const {
  const double t = easing(elapsed / duration);
  if (t > 1.0) {
    if (mode == kLoop) {
      // With four frames, t = 1.5 gives 0.5 * 3.5 = 1.75, so frame 1.
      const uint32_t frame = TruncatedUnsigned(std::fmod(t, 1.0) * (static_cast<double>(frameCount) - 0.5));
      return frame < frameCount ? frame : 0;
    }
    return mode == kHoldLast ? frameCount - 1 : 0;
  }
  // With four frames, t = 0.5 gives 2.5, so frame 2; t = 1 gives 5, which is held at frame 3.
  const uint32_t frame = TruncatedUnsigned((static_cast<double>(frameCount) + 1.0) * t);
  return frame < frameCount - 1 ? frame : frameCount - 1;
}

void SSpriteSheet::GetFrameRect(double elapsed, float out[4]) const {
  const uint32_t cell = FrameAt(elapsed) + static_cast<uint32_t>(firstFrame);
  // A sheet without columns has one frame per row.
  const uint32_t perRow = columns != 0 ? columns : 1;
  // Cells count row by row: cell 5 on a sheet of four columns is column 1, row 1.
  const uint32_t column = cell % perRow;
  const uint32_t row = cell / perRow;
  out[0] = static_cast<float>(column) * cellWidth;
  out[1] = static_cast<float>(row) * cellHeight;
  out[2] = out[0] + cellWidth;
  out[3] = out[1] + cellHeight;
}

void SSpriteSheet::MapIntoFrame(double elapsed, float uv[4]) const {
  float frame[4];
  GetFrameRect(elapsed, frame);
  const float frameWidth = frame[2] - frame[0];
  const float frameHeight = frame[3] - frame[1];
  // For a frame from 0.25 to 0.5, a coordinate of 0.5 becomes 0.375.
  uv[0] = frame[0] + frameWidth * uv[0];
  uv[2] = frame[0] + frameWidth * uv[2];
  uv[1] = frame[1] + frameHeight * uv[1];
  uv[3] = frame[1] + frameHeight * uv[3];
}
