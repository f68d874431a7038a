/*
 * Judges a path by its text alone, one part at a time, without looking at the disk.
 */
#include "tools/articulated_writer/relative_path.h"

namespace articulated_writer {

bool StaysInsideFolder(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    // Only a whole part counts: "a/../b" is refused, "a/..b" passes.
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace articulated_writer
