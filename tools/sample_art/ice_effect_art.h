#pragma once
// The images of the ice effects under bmp/effect/: the crystal skin "ice_00" (64 x 64, tiling,
// pale blue streaks over a cold white), the shard "ice_01" (32 x 32, a white diamond) and the
// vortex ring "circle_19" (128 x 128, a soft ring with three spiral arms).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> IceEffectPictures();

}  // namespace sample_art
