#pragma once
// Loads a project file and the animation-pack and cell-map files it names (relative to the
// project's folder) through the file layer. A file that is missing or bad logs one line naming
// it and what is wrong, and nothing is returned. Paths taken from the files ("imagePath",
// "imageBaseDirectory" and the file lists) must stay inside: absolute paths, drive letters and
// ".." are refused.
#include <memory>
#include <string>

#include "model/articulated/ss_project.h"

namespace articulated {

std::unique_ptr<SsProject> LoadSsProject(const std::string& path);

}  // namespace articulated
