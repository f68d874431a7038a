/*
 * Translates errno values to Windows error codes; several values share one code, so the
 * translation cannot be reversed.
 */
#include <cerrno>

#include "platform/fs/file.h"

namespace platform::fs {

uint32_t error_from_errno(int error) {
  switch (error) {
    case 0: return kErrorSuccess;
    // ENOENT also arises when a folder on the way is missing; callers that must tell the two apart
    // count missing parts beforehand.
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    // move_file treats EEXIST itself, because it reports kErrorAlreadyExists instead.
    case EEXIST: return kErrorFileExists;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case EXDEV: return kErrorNotSameDevice;
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EFBIG: return kErrorFileTooLarge;
    case ELOOP: return kErrorCantResolveFilename;
    case EIO: return kErrorIoDevice;
    case ENOTSUP: return kErrorNotSupported;
    default: return kErrorGenFailure;
  }
}

}  // namespace platform::fs
