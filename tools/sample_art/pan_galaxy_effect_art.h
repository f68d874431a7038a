#pragma once
// The images of the frying-pan strike and the galaxy ball under bmp/effect/: the pan "frypan"
// (64 x 64, a dark round pan seen from above with its handle to the lower right) and the spiral
// "galaxy01" (128 x 128, three white arms winding out from a bright core, fading at the rim).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> PanGalaxyEffectPictures();

}  // namespace sample_art
