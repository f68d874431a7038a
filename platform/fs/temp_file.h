#pragma once
// Creates an empty file with a unique name in a folder, as the Windows temporary-file-name
// call does: up to three characters of the prefix, four hexadecimal digits, ".tmp".
#include <cstdint>
#include <string>

namespace platform::fs {

// On success `path` is the folder (as given, joined with '/' when it has no trailing
// separator) followed by the new file's name. kErrorPathNotFound when the folder is missing,
// kErrorFileExists when every name is taken.
bool create_temp_file(const std::string& folder, const std::string& prefix, std::string& path,
                      uint32_t& error);

}  // namespace platform::fs
