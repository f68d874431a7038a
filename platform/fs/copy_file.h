#pragma once
// Copies a file as the Windows copy-file call does, but never leaves a half-copied target: the
// bytes go to a temporary file beside the target, are flushed, and the temporary file is moved
// over the target.
#include <cstdint>
#include <string>

namespace platform::fs {

// kErrorFileNotFound when the source is missing; with `fail_if_exists`, kErrorFileExists when
// the target exists. The target is the old file or the whole copy at any moment.
bool copy_file(const std::string& source, const std::string& target, bool fail_if_exists, uint32_t& error);

}  // namespace platform::fs
