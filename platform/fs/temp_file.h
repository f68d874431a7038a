#pragma once
// Creates an empty file with a unique name in a folder, as the Windows temporary-file-name
// call does: up to three characters of the prefix, four hexadecimal digits, ".tmp".
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::fs {

// A process killed while it wrote leaves its temporary file behind, so this also removes, in
// the same folder, the files of the same prefix and name pattern that are older than this
// process: no process that is still running made them after we began, and nothing else uses
// such names. On success `path` is the folder (as given, joined with '/' when it has no trailing
// separator) followed by the new file's name. kErrorPathNotFound when the folder is missing,
// kErrorFileExists when every name is taken.
bool create_temp_file(const std::string& folder, const std::string& prefix, std::string& path,
                      uint32_t& error);

// Removes the files in `folder` named as create_temp_file names them with `prefix` and last
// written before this process started. Links and folders are left alone. Returns how many went.
int remove_stale_temp_files(const std::string& folder, const std::string& prefix);

// Replaces the file at `path` (a native path) by `size` bytes: written to a temporary file of
// prefix "VRN" beside it, flushed to the disk, and moved over the target, whose folder entry is
// then flushed too. A link at `path` is replaced, not followed. The target is the old or the new
// file at any moment, whatever stops the process.
bool replace_file_contents(const std::string& path, const void* data, size_t size, uint32_t& error);

}  // namespace platform::fs
