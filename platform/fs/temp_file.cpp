#include "platform/fs/temp_file.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "platform/fs/file.h"
#include "platform/fs/path_resolution.h"

namespace platform::fs {
namespace {

// Where the search for a free number begins; only needs to differ between calls and processes.
uint32_t starting_number() {
  static uint32_t calls = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_nsec ^ (getpid() << 4) ^ (calls++ * 0x9E37u));
}

}  // namespace

bool create_temp_file(const std::string& folder, const std::string& prefix, std::string& path,
                      uint32_t& error) {
  const ResolvedPath resolved = resolve_path(folder.empty() ? "." : folder);
  struct stat info;
  if (!resolved.local || resolved.missing_parts > 0 || stat(resolved.path.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    error = kErrorPathNotFound;
    return false;
  }
  std::string short_prefix;
  for (size_t i = 0, characters = 0; i < prefix.size() && characters < 3; ++characters) {
    // Whole UTF-8 characters only.
    size_t length = 1;
    while (i + length < prefix.size() && (static_cast<unsigned char>(prefix[i + length]) & 0xC0) == 0x80)
      ++length;
    short_prefix += prefix.substr(i, length);
    i += length;
  }
  std::string given_folder = folder;
  if (!given_folder.empty() && !is_separator(given_folder.back())) given_folder += '/';

  const uint32_t start = starting_number();
  for (uint32_t attempt = 0; attempt < 0xFFFF; ++attempt) {
    const uint32_t number = ((start + attempt) % 0xFFFF) + 1;  // 1..FFFF
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", number);
    const std::string name = short_prefix + digits + ".tmp";
    File file;
    if (file.open(given_folder + name, kGenericWrite, 0, kCreateNew, kAttributeNormal, error)) {
      path = given_folder + name;
      error = kErrorSuccess;
      return true;
    }
    if (error != kErrorFileExists) return false;
  }
  error = kErrorFileExists;
  return false;
}

}  // namespace platform::fs
