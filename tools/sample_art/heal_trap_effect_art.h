#pragma once
// The images of the heal, bubble and trap effects under bmp/effect/: the bubble glitter
// "Bubble_add" (32 x 32, a white glint with a soft rim, for additive drawing), the spider web
// "s_spiderweb" (128 x 128), the note sheet "musical01" (256 x 256, 4 x 4 notes), the paper
// doll "shikigami" (64 x 128) and the barrier bubble "mag_deff" (128 x 128).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> HealTrapEffectPictures();

}  // namespace sample_art
