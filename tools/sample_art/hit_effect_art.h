#pragma once
// The images of the hit effects under bmp/effect/, white on transparent black: the tube band
// "effect01" (64 x 64), bright at the bottom and fading upwards with faint vertical streaks, and
// the ice shard "ice_01" (64 x 64), a long diamond with a bright spine.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> HitEffectPictures();

}  // namespace sample_art
