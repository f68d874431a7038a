#pragma once
// The fire and drain effects' images under bmp/effect/, white on transparent black (the effects
// tint them): "beam_00", a band bright along its middle that the drain trails stretch along
// their length, and "par01", four glows in its quarters, the lower left one softest.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> FireEffectPictures();

}  // namespace sample_art
