#include "platform/fs/create_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/fs/file.h"
#include "platform/fs/path_resolution.h"

namespace platform::fs {

bool create_folder_chain(const std::string& folder, uint32_t& error) {
  const ResolvedPath resolved = resolve_path(folder);
  if (!resolved.local || resolved.path.empty()) {
    error = resolved.local ? kErrorPathNotFound : kErrorBadNetPath;
    return false;
  }
  if (resolved.missing_parts == 0) {
    struct stat info;
    error = (stat(resolved.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ? kErrorAlreadyExists
                                                                                : kErrorFileExists;
    return false;
  }
  // The resolved path spells the existing parts as on disk; create the missing ones in order.
  const std::string& path = resolved.path;
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::vector<size_t> part_ends;
  for (size_t i = end, remaining = resolved.missing_parts; remaining > 0 && i > 0; --remaining) {
    part_ends.push_back(i);
    while (i > 0 && path[i - 1] != '/') --i;  // start of this part
    while (i > 0 && path[i - 1] == '/') --i;  // end of the part before it
  }
  for (auto it = part_ends.rbegin(); it != part_ends.rend(); ++it) {
    const std::string prefix = path.substr(0, *it);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      error = error_from_errno(errno);
      return false;
    }
  }
  error = kErrorSuccess;
  return true;
}

}  // namespace platform::fs
