#pragma once
// The riser circle's image under bmp/effect/: the magic circle "magic_00" (128 x 128, white on
// transparent black, the effect tints it): an outer double ring, a five-pointed star drawn in
// straight strokes between the points on the inner ring, and a small ring at the centre.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> RiserCircleEffectPictures();

}  // namespace sample_art
