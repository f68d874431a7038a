#pragma once
// Deletes a file as the Windows delete-file call does (folders are not deleted).
#include <cstdint>
#include <string>

namespace platform::fs {

// kErrorFileNotFound when there is no such file, kErrorAccessDenied for a folder.
bool delete_file(const std::string& path, uint32_t& error);

}  // namespace platform::fs
