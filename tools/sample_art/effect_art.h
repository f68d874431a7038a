#pragma once
// The effect images the engine names, under bmp/effect/: the soft white ball "ball_02" (64 x 64),
// the warm "firefly" glow (32 x 32), and three lightning bolts "thunder_00", "thunder_04" and
// "thunder_10" (32 x 128, each zig-zagging its own way), all on transparent black.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> EffectPictures();

}  // namespace sample_art
