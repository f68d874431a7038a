#pragma once
// The sample title screen's pictures: the background, the three buttons in their normal, hover
// and pressed looks (one sheet each, a button a row), and the staff roll's standing picture.
#include "tools/sample_art/canvas.h"

namespace sample_art {

// 1280 x 720.
Canvas TitleBackground();
// 320 x 192: rows for start (a triangle), gallery (two frames) and staff roll (lines); look 0
// normal, 1 hover, 2 pressed.
Canvas TitleButtons(int look);
// 240 x 360: a standing figure of simple shapes.
Canvas StaffStandingPicture();

}  // namespace sample_art
