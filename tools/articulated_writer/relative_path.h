#pragma once
#include <string>

namespace articulated_writer {

// Whether a path named by a figure file stays inside the folder it is taken from: not empty, not
// absolute, no drive letter and no ".." part, with either kind of slash.
bool StaysInsideFolder(const std::string& path);

}  // namespace articulated_writer
