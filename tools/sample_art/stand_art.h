#pragma once
// The sample data's standing pictures: a simple figure in two expressions ("s_rina_1",
// "s_rina_2") and a second figure turned to the right that exists only as its side variant
// ("s_aki_1r"). 288 x 512 pixels each, transparent around the figure.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// Each picture with its name below "bmp/stand/".
std::vector<std::pair<std::string, Canvas>> StandPictures();

}  // namespace sample_art
