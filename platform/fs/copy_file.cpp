/*
 * Copies through a temporary file in the target's folder: the source is read in chunks into it, it
 * is flushed and closed, and only then moved to the target name. A failure in any step after its
 * creation deletes the temporary file.
 */
#include "platform/fs/copy_file.h"

#include <vector>

#include "platform/fs/delete_file.h"
#include "platform/fs/file.h"
#include "platform/fs/move_file.h"
#include "platform/fs/temp_file.h"

namespace platform::fs {
namespace {

constexpr uint32_t kChunk = 1u << 20;

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return ".";
  // Keeps the separator when it is the first character: "/a" gives "/", while "d/a" gives "d".
  return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

bool CopyContents(File& from, File& to, uint32_t& error) {
  std::vector<uint8_t> buffer(kChunk);
  for (;;) {
    uint32_t got = 0;
    if (!from.read(buffer.data(), kChunk, got, error)) return false;
    if (got == 0) return true;
    uint32_t written = 0;
    if (!to.write(buffer.data(), got, written, error)) return false;
    if (written != got) {
      error = kErrorDiskFull;
      return false;
    }
  }
}

}  // namespace

bool copy_file(const std::string& source, const std::string& target, bool fail_if_exists, uint32_t& error) {
  error = kErrorSuccess;
  File from;
  if (!from.open(source, kGenericRead, kShareRead, kOpenExisting, kAttributeNormal, error)) return false;
  // An early answer before any copying; the move below also leaves out the replace flag in this
  // case.
  if (fail_if_exists) {
    File probe;
    uint32_t ignored = 0;
    if (probe.open(target, kGenericRead, kShareRead, kOpenExisting, kAttributeNormal, ignored)) {
      error = kErrorFileExists;
      return false;
    }
  }
  std::string temporary;
  if (!create_temp_file(FolderOf(target), "VRN", temporary, error)) return false;
  File to;
  // The chain stops at the first failure, so `error` keeps the code of the step that failed.
  bool done = to.open(temporary, kGenericWrite, 0, kTruncateExisting, kAttributeNormal, error) &&
              CopyContents(from, to, error) && to.flush(error) && to.close(error);
  if (done) {
    const uint32_t flags = kMoveWriteThrough | (fail_if_exists ? 0u : kMoveReplaceExisting);
    done = move_file(temporary, target, flags, error);
  }
  if (!done) {
    // Cleanup reports into its own variable to keep the caller's error; closing a file that is
    // already closed does no harm.
    uint32_t ignored = 0;
    to.close(ignored);
    delete_file(temporary, ignored);
  }
  return done;
}

}  // namespace platform::fs
