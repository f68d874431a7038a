#pragma once
// The images of the heal, bubble and trap effects under bmp/effect/: the bubble glitter
// "Bubble_add" (32 x 32, a white glint with a soft rim, for additive drawing).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> HealTrapEffectPictures();

}  // namespace sample_art
