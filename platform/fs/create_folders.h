#pragma once
// Creates a folder with all its missing parents, as the shell's create-folder call does.
#include <cstdint>
#include <string>

namespace platform::fs {

// True when the folder exists afterwards. kErrorAlreadyExists when it existed already (the
// result is still false, as the shell call reports it); kErrorPathNotFound or
// kErrorAccessDenied when a part cannot be made.
bool create_folder_chain(const std::string& folder, uint32_t& error);

}  // namespace platform::fs
