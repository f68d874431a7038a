/*
 * Carries out Windows-style file calls on a Linux descriptor. Opening translates the access,
 * disposition and flags into open(2) bits, resolves the path, and stores the descriptor only once
 * the result is known not to be a folder. The other operations work on that descriptor and report
 * kErrorInvalidHandle when there is none. Failures come back as false with a Windows error code.
 */
#include "platform/fs/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fs/path_resolution.h"

namespace platform::fs {
namespace {

bool disposition_needs_existing(uint32_t disposition) {
  return disposition == kOpenExisting || disposition == kTruncateExisting;
}

}  // namespace

File::~File() { release(); }

// The source is left with -1, so its destructor has nothing to close.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(std::exchange(other.writable_, false)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    writable_ = std::exchange(other.writable_, false);
  }
  return *this;
}

void File::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = false;
}

bool File::open(const std::string& path, uint32_t desired_access, uint32_t share_mode,
                uint32_t creation_disposition, uint32_t flags, uint32_t& error) {
  // Lives for this call only; callers that open many files can pass their own to reuse its
  // storage.
  PathResolver resolver;
  return open(path, desired_access, share_mode, creation_disposition, flags, error, resolver);
}

bool File::open(const std::string& path, uint32_t desired_access, uint32_t /*share_mode*/,
                uint32_t creation_disposition, uint32_t flags, uint32_t& error,
                PathResolver& resolver) {
  // Whatever was open is closed first, so after a failed open the object holds no file.
  release();
  const bool can_read = (desired_access & kGenericRead) != 0;
  const bool can_write = (desired_access & kGenericWrite) != 0;
  int mode = can_write ? (can_read ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (creation_disposition) {
    case kCreateNew: mode |= O_CREAT | O_EXCL; break;
    case kCreateAlways: mode |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    case kOpenAlways: mode |= O_CREAT; break;
    case kTruncateExisting:
      // Truncating changes the file, and O_TRUNC together with O_RDONLY has no defined result.
      if (!can_write) {
        error = kErrorInvalidParameter;
        return false;
      }
      mode |= O_TRUNC;
      break;
    default: error = kErrorInvalidParameter; return false;
  }
  // Each write then returns only after its data has been handed to the disk.
  if (flags & kFlagWriteThrough) mode |= O_DSYNC;
  mode |= O_CLOEXEC;

  const ResolvedPath& resolved = resolver.resolve(path);
  if (!resolved.local) {
    error = kErrorBadNetPath;
    return false;
  }
  // With more than one part missing, the folder itself is absent and O_CREAT could not help. With
  // exactly one, only the last name is missing, which is fine for the dispositions that create.
  if (resolved.missing_parts > 1) {
    error = kErrorPathNotFound;
    return false;
  }
  if (resolved.missing_parts == 1 && disposition_needs_existing(creation_disposition)) {
    error = kErrorFileNotFound;
    return false;
  }

  const int fd = ::open(resolved.path.c_str(), mode, 0666);
  if (fd < 0) {
    error = error_from_errno(errno);
    return false;
  }
  struct stat info;
  // Linux opens a folder for reading without complaint, so it has to be caught after the open.
  // Until this check passes the descriptor is still local and must be closed by hand.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    error = kErrorAccessDenied;
    return false;
  }
  // The two hints only tune the kernel's read-ahead, so their results are ignored.
  if (flags & kFlagSequentialScan) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags & kFlagRandomAccess) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  fd_ = fd;
  writable_ = can_write;
  error = kErrorSuccess;
  return true;
}

bool File::close(uint32_t& error) {
  if (fd_ < 0) {
    error = kErrorInvalidHandle;
    return false;
  }
  const int result = ::close(fd_);
  const int saved = errno;
  // The descriptor is given up whatever close returned: Linux frees it even on EINTR, and a second
  // close could hit a descriptor that another thread has just been given.
  fd_ = -1;
  writable_ = false;
  if (result != 0 && saved != EINTR) {
    error = error_from_errno(saved);
    return false;
  }
  error = kErrorSuccess;
  return true;
}

bool File::seek(int64_t offset, uint32_t& error) {
  if (fd_ < 0) {
    error = kErrorInvalidHandle;
    return false;
  }
  if (offset < 0) {
    // Refused here so that the caller gets the Windows code for a negative seek instead of a
    // translated EINVAL.
    error = kErrorNegativeSeek;
    return false;
  }
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error = error_from_errno(errno);
    return false;
  }
  error = kErrorSuccess;
  return true;
}

bool File::read(void* destination, uint32_t size, uint32_t& bytes_read, uint32_t& error) {
  bytes_read = 0;
  if (fd_ < 0) {
    error = kErrorInvalidHandle;
    return false;
  }
  auto* out = static_cast<char*>(destination);
  // A single read may return less than asked, so this goes on until `size` bytes or the end of the
  // file. If a later round fails, bytes_read still tells how many bytes arrived before it.
  while (bytes_read < size) {
    const ssize_t n = ::read(fd_, out + bytes_read, size - bytes_read);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EBADF on an open descriptor means that it was opened for writing only, which Windows
      // reports as access denied.
      error = errno == EBADF ? kErrorAccessDenied : error_from_errno(errno);
      return false;
    }
    if (n == 0) break;
    bytes_read += static_cast<uint32_t>(n);
  }
  error = kErrorSuccess;
  return true;
}

bool File::write(const void* source, uint32_t size, uint32_t& bytes_written, uint32_t& error) {
  bytes_written = 0;
  if (fd_ < 0) {
    error = kErrorInvalidHandle;
    return false;
  }
  // Checked before the loop, so even a write of 0 bytes fails on a file opened for reading only.
  if (!writable_) {
    error = kErrorAccessDenied;
    return false;
  }
  const auto* in = static_cast<const char*>(source);
  // Short writes are continued from where they stopped; true therefore means that all `size` bytes
  // were accepted, and after a failure bytes_written holds the part that was.
  while (bytes_written < size) {
    const ssize_t n = ::write(fd_, in + bytes_written, size - bytes_written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = error_from_errno(errno);
      return false;
    }
    bytes_written += static_cast<uint32_t>(n);
  }
  error = kErrorSuccess;
  return true;
}

bool File::flush(uint32_t& error) {
  if (fd_ < 0) {
    error = kErrorInvalidHandle;
    return false;
  }
  if (writable_ && fsync(fd_) != 0) {
    error = error_from_errno(errno);
    return false;
  }
  error = kErrorSuccess;
  return true;
}

bool File::size(uint64_t& size, uint32_t& error) const {
  size = 0;
  if (fd_ < 0) {
    error = kErrorInvalidHandle;
    return false;
  }
  struct stat info;
  // Asks the descriptor, so the read and write position does not move.
  if (fstat(fd_, &info) != 0) {
    error = error_from_errno(errno);
    return false;
  }
  size = static_cast<uint64_t>(info.st_size);
  error = kErrorSuccess;
  return true;
}

}  // namespace platform::fs
