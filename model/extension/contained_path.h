#pragma once
// Whether a path named by a data file stays inside the program folder and the archives: no
// absolute path, no drive letter (nor any other ':') and no ".." part.
#include <string_view>

bool IsContainedPath(std::string_view path);
