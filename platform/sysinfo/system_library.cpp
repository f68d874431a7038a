/*
 * Opens shared libraries by trying a fixed list of folders in order, the architecture's own first;
 * the first file that loads wins. The returned handle belongs to the caller, who passes it to the
 * symbol lookup and finally to FreeSystemLibrary.
 */
#include "platform/sysinfo/system_library.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace platform::sysinfo {
namespace {

const char* const kSystemLibraryFolders[] = {
#if defined(__x86_64__)
    "/usr/lib/x86_64-linux-gnu/", "/lib/x86_64-linux-gnu/",
#elif defined(__aarch64__)
    "/usr/lib/aarch64-linux-gnu/", "/lib/aarch64-linux-gnu/",
#endif
    "/usr/lib64/", "/lib64/", "/usr/lib/", "/lib/",
};

}  // namespace

void* LoadSystemLibrary(const char* file_name, uint32_t* error) {
  if (file_name == nullptr || *file_name == '\0' || std::strchr(file_name, '/') != nullptr) {
    if (error) *error = kErrorBadArguments;
    return nullptr;
  }
  for (const char* folder : kSystemLibraryFolders) {
    // A path with a slash makes dlopen open exactly that file, without its usual search through
    // LD_LIBRARY_PATH.
    const std::string path = std::string(folder) + file_name;
    if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      if (error) *error = 0;
      return library;
    }
  }
  if (error) *error = kErrorModuleNotFound;
  return nullptr;
}

void* FindSystemLibrarySymbol(void* library, const char* symbol) {
  // A null library must not reach dlsym, where it could act as the default search handle.
  return (library && symbol) ? dlsym(library, symbol) : nullptr;
}

void FreeSystemLibrary(void* library) {
  if (library) dlclose(library);
}

}  // namespace platform::sysinfo
