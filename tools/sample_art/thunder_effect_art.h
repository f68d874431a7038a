#pragma once
// The images of the thunder, beam and curse effects under bmp/effect/, white on transparent
// black: the beam "beam_02" (64 x 64) in four quarters, each a band brightest along its middle,
// laid both across u and across v (the beam quads cut their quarter in u, the trails in v); the
// faint halo "circle_01", the burst ring "circle_17" and the broad ring "ring00" (128 x 128).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> ThunderEffectPictures();

}  // namespace sample_art
