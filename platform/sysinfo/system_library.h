#pragma once
// Loading shared libraries only from the system's library folders, never from the current or
// the program folder.
#include <cstdint>

namespace platform::sysinfo {

inline constexpr uint32_t kErrorModuleNotFound = 126;
inline constexpr uint32_t kErrorBadArguments = 160;

// A bare file name looked up in the system library folders. Null on failure, with *error (when
// given) set to kErrorBadArguments for an empty or missing name or a name with a folder in it,
// else kErrorModuleNotFound.
void* LoadSystemLibrary(const char* file_name, uint32_t* error = nullptr);
void* FindSystemLibrarySymbol(void* library, const char* symbol);
void FreeSystemLibrary(void* library);

}  // namespace platform::sysinfo
