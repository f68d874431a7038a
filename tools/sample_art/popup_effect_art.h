#pragma once
// The images of the battle pop-ups under bmp/effect/: the digit sheet "bt_number" (320 x 192,
// digits 0 to 9 in 32 x 40 cells, one colour per row: white, red, green, yellow, and a blue row
// 32 pixels tall at the bottom), the miss label "bt_miss" and the level-up label "B_lvup"
// (128 x 64), in blocky outlined letters on transparent black.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> PopupEffectPictures();

}  // namespace sample_art
