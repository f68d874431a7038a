#pragma once
// The sample data's menu skin: the six frame images, the balloon image and the frame metrics.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// Frame image `index` 0..5: background tile, side edges, top and bottom edges, corners, scroll
// thumb with up and down arrows, left and right arrows. 32 x 32 pixels each.
Canvas FrameImage(int index);
// The balloon: 4 x 4 cells of 16 pixels; a nine-part box in the first three columns and rows,
// the tail in the fourth column.
Canvas BalloonImage();
// "mainFrame.dat": sixteen little-endian 32-bit integers.
std::vector<uint8_t> FrameMetricsFile();

}  // namespace sample_art
