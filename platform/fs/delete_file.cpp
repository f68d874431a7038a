/*
 * Resolves the path, turns away network paths, missing names and folders with their Windows error
 * codes, and unlinks what remains.
 */
#include "platform/fs/delete_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file.h"
#include "platform/fs/path_resolution.h"

namespace platform::fs {

bool delete_file(const std::string& path, uint32_t& error) {
  const ResolvedPath resolved = resolve_path(path);
  if (!resolved.local) {
    error = kErrorBadNetPath;
    return false;
  }
  if (resolved.missing_parts > 0) {
    error = resolved.missing_parts == 1 ? kErrorFileNotFound : kErrorPathNotFound;
    return false;
  }
  struct stat info;
  // lstat does not follow a link in the last part, so a link to a folder is not taken for a folder
  // here.
  if (lstat(resolved.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = kErrorAccessDenied;
    return false;
  }
  if (::unlink(resolved.path.c_str()) != 0) {
    error = error_from_errno(errno);
    return false;
  }
  error = kErrorSuccess;
  return true;
}

}  // namespace platform::fs
