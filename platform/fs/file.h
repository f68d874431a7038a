#pragma once
// Files with the open flags, dispositions and error codes of the Windows file calls the game
// was written against, so callers keep their logic and their logged error numbers.
#include <cstdint>
#include <string>

#include "platform/fs/path_resolution.h"

namespace platform::fs {

// Access, share, disposition and flag values (Windows numbers).
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kShareRead = 0x1;
inline constexpr uint32_t kShareWrite = 0x2;
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
inline constexpr uint32_t kAttributeNormal = 0x80;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kFlagWriteThrough = 0x80000000;
inline constexpr uint32_t kFlagRandomAccess = 0x10000000;
inline constexpr uint32_t kFlagSequentialScan = 0x08000000;

// Windows error codes that file operations report.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorBadFormat = 11;
inline constexpr uint32_t kErrorInvalidData = 13;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorBadNetPath = 53;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameTooLong = 206;
inline constexpr uint32_t kErrorFileTooLarge = 223;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorIoDevice = 1117;
inline constexpr uint32_t kErrorCantResolveFilename = 1921;

// The Windows error code for an errno value.
uint32_t error_from_errno(int error);

// An open file; closes itself when it goes away. Paths are native UTF-8 paths whose
// separators may be '/' or '\\' and whose parts are matched without regard to case.
//
// Share modes are accepted and not enforced: Linux has no mandatory sharing.
// Opening a folder fails with kErrorAccessDenied, as on Windows.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // On failure returns false and sets `error` to a Windows error code.
  bool open(const std::string& path, uint32_t desired_access, uint32_t share_mode,
            uint32_t creation_disposition, uint32_t flags, uint32_t& error);
  // The same, resolving the path in the storage of a resolver the caller keeps.
  bool open(const std::string& path, uint32_t desired_access, uint32_t share_mode,
            uint32_t creation_disposition, uint32_t flags, uint32_t& error, PathResolver& resolver);
  bool close(uint32_t& error);
  // Sets the position to `offset` bytes from the start.
  bool seek(int64_t offset, uint32_t& error);
  // Reads until `size` bytes or the end of the file; reading at the end gives 0 bytes and true.
  bool read(void* destination, uint32_t size, uint32_t& bytes_read, uint32_t& error);
  bool write(const void* source, uint32_t size, uint32_t& bytes_written, uint32_t& error);
  // Flushes written data to the disk (nothing to do for a file opened for reading only).
  bool flush(uint32_t& error);
  bool size(uint64_t& size, uint32_t& error) const;
  bool is_open() const { return fd_ >= 0; }

 private:
  void release();

  int fd_ = -1;
  bool writable_ = false;
};

}  // namespace platform::fs
