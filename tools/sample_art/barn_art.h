#pragma once
// The barn's background picture (bmp/bg_barn.png): plank walls, a hay floor and stalls.
#include "tools/sample_art/canvas.h"

namespace sample_art {

Canvas BarnBackground();

}  // namespace sample_art
