#pragma once
// The images of the blood and arrow effects under bmp/effect/: the big blood sheet "blood_01"
// (256 x 256, 4 x 4 cells of 64; its first row a splash spreading and thinning over four
// frames, the other rows the same splash turned) and the falling leaf "maple" (64 x 64), a
// five-pointed white leaf on transparent black for the effects to tint.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> ArrowBloodEffectPictures();

}  // namespace sample_art
