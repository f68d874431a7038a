/*
 * Copies and deletes slot files through a replaceable table of file functions, repeating a step
 * while the error is one that may pass. Callers see only the final outcome: a missing file counts
 * as deleted, and copying from a missing source removes the destination.
 */
#include "save/slot_file_ops.h"

#include "platform/clock/clock.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/copy_file.h"
#include "platform/fs/delete_file.h"
#include "platform/fs/file.h"
#include "vlib/files/file_layer.h"

namespace velkor::save {
namespace {

namespace fs = platform::fs;

constexpr int kTries = 10;
constexpr uint32_t kRetryWaitMs = 50;

bool Transient(uint32_t error) {
  return error == fs::kErrorSharingViolation || error == kErrorLockViolation || error == kErrorUserMappedFile;
}

// A failure that reports no error code becomes 0xFFFFFFFF, because 0 would read as success to the
// retry loops.
uint32_t RealCopy(const std::wstring& source, const std::wstring& destination) {
  uint32_t error = 0;
  const std::string from = platform::codepage::wide_to_file_name(source);
  const std::string to = platform::codepage::wide_to_file_name(destination);
  return fs::copy_file(from, to, false, error) ? 0 : (error ? error : 0xFFFFFFFFu);
}

uint32_t RealRemove(const std::wstring& path) {
  uint32_t error = 0;
  return fs::delete_file(platform::codepage::wide_to_file_name(path), error) ? 0 : (error ? error : 0xFFFFFFFFu);
}

bool RealExists(const std::wstring& path) {
  _CFile file;
  return file.open(path.c_str(), fs::kGenericRead, fs::kShareRead | fs::kShareWrite, fs::kOpenExisting,
                   fs::kAttributeNormal);
}

}  // namespace

slot_file_system_t RealSlotFileSystem() { return {RealCopy, RealRemove, RealExists}; }

slot_file_system_t& SlotFileSystem() {
  static slot_file_system_t system = RealSlotFileSystem();
  return system;
}

// Ten tries with 50 ms after each hold the caller for about half a second at worst. Any error
// outside the transient ones ends the loop at once.
uint32_t DeleteFileWithRetry(const std::wstring& path) {
  if (path.empty()) return fs::kErrorPathNotFound;
  uint32_t error = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    error = SlotFileSystem().remove(path);
    if (error == 0 || error == fs::kErrorFileNotFound || error == fs::kErrorPathNotFound) return 0;
    if (!Transient(error)) return error;
    platform::clock::Sleep(kRetryWaitMs);
  }
  return error ? error : 0xFFFFFFFFu;
}

bool CopyFileWithRetry(const std::wstring& destination, const std::wstring& source) {
  if (destination.empty() || source.empty()) return false;
  uint32_t error = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    error = SlotFileSystem().copy(source, destination);
    if (error == 0) return true;
    if (!Transient(error)) break;
    platform::clock::Sleep(kRetryWaitMs);
  }
  // A source that is still held after the last try proves nothing about its absence, so a
  // transient error leaves the destination alone. Only a not-found error, or another lasting error
  // with no source to be seen, carries the absence over by deleting the destination.
  if (error == fs::kErrorFileNotFound || (!Transient(error) && !SlotFileSystem().exists(source))) {
    return DeleteFileWithRetry(destination) == 0;
  }
  return false;
}

}  // namespace velkor::save
