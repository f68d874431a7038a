#pragma once
// The index a loaded project gets once, before any figure reads it: cells by name, packs and
// animations by upper-cased name (first wins), CELL attributes moved to the front, part links,
// links to the nearest animated ancestor, and each pack's cell maps resolved by file name.
// Textures are the project cache's.
#include "model/articulated/ss_project.h"

namespace articulated {

void IndexSsProject(SsProject& project);

}  // namespace articulated
