#pragma once
// The images of the lasting seals and the kyper bursts under bmp/effect/: "yinyang" (64 x 64,
// the two-fish symbol in white and a faint grey), the square trap marks "square01" (a soft
// filled square), "square02" (a square frame) and "square03" (a glowing square rim), and
// "kyper0" (4 x 2 cells of 64 x 64: sparks above, curled wisps below).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> SealEffectPictures();

}  // namespace sample_art
