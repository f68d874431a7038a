/*
 * Moves a file or folder by a single rename, and falls back to copy and delete when the rename
 * would cross file systems and the caller allows it. Both paths are resolved and checked first, so
 * most refusals come before anything on disk changes. With write-through the source's data are
 * flushed before the rename and the target's folder after it.
 */
#include "platform/fs/move_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fs/file.h"
#include "platform/fs/path_resolution.h"

namespace platform::fs {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened
// as a folder.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool sync_path(const std::string& path, int flags) {
  Descriptor fd(::open(path.c_str(), flags | O_CLOEXEC));
  return fd.get() >= 0 && fsync(fd.get()) == 0;
}

// Copies `source` to a new file beside `target` and renames it over the target, so the target
// is never seen half-written.
bool copy_across(const std::string& source, const std::string& target, bool replace, uint32_t& error) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    error = error_from_errno(errno);
    return false;
  }
  const std::string staging = target + ".moving";
  // O_EXCL refuses a staging file that already exists, so the copy goes only into a file made
  // here, and a failure at this point leaves the existing one alone.
  Descriptor out(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    error = error_from_errno(errno);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of input counts as success only once the copy is flushed. The rename below
      // therefore never gives the target's name to data still waiting in memory.
      if (n == 0 && fsync(out.get()) == 0) break;
      error = error_from_errno(n < 0 ? errno : EIO);
      ::unlink(staging.c_str());
      return false;
    }
    // write may take less than it was offered: if 40960 of 65536 bytes go out, the next round
    // offers the remaining 24576.
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(out.get(), buffer.data() + written, static_cast<size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        error = error_from_errno(errno);
        ::unlink(staging.c_str());
        return false;
      }
      written += w;
    }
  }
  // RENAME_NOREPLACE tests for an existing target and renames in one step; a separate test
  // beforehand would leave a gap in which the target could appear.
  const int result = replace ? ::rename(staging.c_str(), target.c_str())
                             : ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (result != 0) {
    error = errno == EEXIST ? kErrorAlreadyExists : error_from_errno(errno);
    ::unlink(staging.c_str());
    return false;
  }
  ::unlink(source.c_str());
  return true;
}

}  // namespace

bool move_file(const std::string& source, const std::string& target, uint32_t flags, uint32_t& error) {
  const ResolvedPath from = resolve_path(source);
  const ResolvedPath to = resolve_path(target);
  if (!from.local || !to.local) {
    error = kErrorBadNetPath;
    return false;
  }
  // One missing part means only the last name is absent; more mean that a folder on the way is
  // absent, which Windows reports differently.
  if (from.missing_parts > 0) {
    error = from.missing_parts == 1 ? kErrorFileNotFound : kErrorPathNotFound;
    return false;
  }
  // A target may lack its last part, the name about to be created, but not the folder that will
  // hold it.
  if (to.missing_parts > 1) {
    error = kErrorPathNotFound;
    return false;
  }
  const bool replace = (flags & kMoveReplaceExisting) != 0;
  const bool write_through = (flags & kMoveWriteThrough) != 0;
  struct stat source_info;
  if (stat(from.path.c_str(), &source_info) != 0) {
    error = error_from_errno(errno);
    return false;
  }
  struct stat target_info;
  if (stat(to.path.c_str(), &target_info) == 0 && S_ISDIR(target_info.st_mode) &&
      !S_ISDIR(source_info.st_mode)) {
    error = kErrorAccessDenied;  // Windows will not replace a folder by a file
    return false;
  }
  if (write_through && !S_ISDIR(source_info.st_mode) && !sync_path(from.path, O_RDONLY)) {
    error = error_from_errno(errno);
    return false;
  }
  int result = replace ? ::rename(from.path.c_str(), to.path.c_str())
                       : ::renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, to.path.c_str(), RENAME_NOREPLACE);
  if (result != 0) {
    // errno is saved at once because later calls may overwrite it. Folders are kept out of the
    // copy, which handles the bytes of one file only.
    const int saved = errno;
    if (saved == EXDEV && (flags & kMoveCopyAllowed) && !S_ISDIR(source_info.st_mode)) {
      if (!copy_across(from.path, to.path, replace, error)) return false;
    } else {
      error = saved == EEXIST ? kErrorAlreadyExists : error_from_errno(saved);
      return false;
    }
  }
  // A rename changes the folder, not the file, so the new entry needs a flush of the folder
  // itself.
  if (write_through && !sync_path(folder_of(to.path), O_RDONLY | O_DIRECTORY)) {
    error = error_from_errno(errno);
    return false;
  }
  error = kErrorSuccess;
  return true;
}

}  // namespace platform::fs
