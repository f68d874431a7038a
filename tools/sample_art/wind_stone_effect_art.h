#pragma once
// The wind, stone and impact effects' images under bmp/effect/, white or pale on transparent
// black (the effects tint them): "explo_16", 4 x 4 frames of a fireball swelling and breaking up,
// each cell marked with its number in segment digits; "stone_01", a lumpy rock; "recite_0", a
// sheet with a slash in its upper right, a soft glow in its lower left quarter and a four-point
// flash in its lower right; and the rings "circle_01" (thin) and "circle_10" (soft and wide).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> WindStoneEffectPictures();

}  // namespace sample_art
