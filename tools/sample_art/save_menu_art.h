#pragma once
// The save and load menus' pictures: the header marks of the five menu kinds, the bin, the
// "new" and "quick" badges and the picture of a slot without a snapshot.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name below bmp/, picture): "load", "save", "import_src", "export_src", "export_dest", "bin",
// "new", "quick", "thumbnail_empty".
std::vector<std::pair<std::string, Canvas>> SaveMenuPictures();

}  // namespace sample_art
