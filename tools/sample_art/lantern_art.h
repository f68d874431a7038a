#pragma once
// The sample lantern spirit's atlas (articulated/lantern.png, 128 x 64, transparent around the
// pieces), cut as sample/articulated/lantern.txt describes: the lantern body at (0, 0) 48 x 64,
// the arm at (48, 0) 16 x 40, the flame at (64, 0) 24 x 32 and the low flame at (88, 0) 24 x 24.
#include "tools/sample_art/canvas.h"

namespace sample_art {

Canvas LanternAtlas();

}  // namespace sample_art
