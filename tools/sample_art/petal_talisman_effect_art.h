#pragma once
// The images of the petal showers, talismans, thrown blades and arrows under bmp/effect/: the
// paper charm "fuda" (32 x 96, white with a red border and a dark seal), "heart_01", the petals
// and leaves "sakura", "ginkgo", "plume" and "leaf00" (64 x 64, white for the effects to tint)
// and the blade sheets "spear_p", "spear_n", "spear_f" and "sword_n" (8 x 1 cells of 16 x 128,
// a long blade whose glint runs down it over the eight frames).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> PetalTalismanEffectPictures();

}  // namespace sample_art
