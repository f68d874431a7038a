#pragma once
// The cut-in pictures and bands under bmp/effect/: the special skill's fly-through picture
// "cut010" and the variant picture "cutin01a" (256 x 512 figure silhouettes on clear ground,
// drawn 1024 design pixels high), and the speed-line band "cutin" (128 x 128, streaks along v
// that repeat across u and scroll along v).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> CutInEffectPictures();

}  // namespace sample_art
