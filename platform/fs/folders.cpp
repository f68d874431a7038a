/*
 * Finds each folder from the environment or the running process and falls back to another place
 * when that gives nothing usable, so callers receive a string and have no error to handle. An
 * override counts only if it begins with '/', which also rules out an empty one.
 */
#include "platform/fs/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform::fs {
namespace {

std::string with_trailing_separator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// An environment variable that names an absolute folder (relative values are ignored, as the
// XDG rules say).
bool absolute_folder_from(const char* variable, std::string& folder) {
  const char* value = std::getenv(variable);
  if (!value || value[0] != '/') return false;
  folder = with_trailing_separator(value);
  return true;
}

std::string home_folder() {
  std::string home;
  if (absolute_folder_from("HOME", home)) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
    return with_trailing_separator(entry->pw_dir);
  return "/";
}

}  // namespace

std::string executable_folder() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      // getcwd given a null buffer allocates the string itself, hence the free; "/" stands in when
      // even the current folder is unknown.
      char* cwd = getcwd(nullptr, 0);
      std::string folder = cwd ? cwd : "/";
      std::free(cwd);
      return with_trailing_separator(folder);
    }
    // readlink cuts a long target short without an error, so a full buffer counts as cut: 4096
    // bytes in 4096 are read again with room for 8192.
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      return path.substr(0, path.rfind('/') + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string documents_folder() {
  std::string folder;
  if (absolute_folder_from("XDG_DATA_HOME", folder)) return folder;
  return home_folder() + ".local/share/";
}

std::string config_folder() {
  std::string folder;
  if (absolute_folder_from("XDG_CONFIG_HOME", folder)) return folder;
  return home_folder() + ".config/";
}

std::string temporary_folder() {
  std::string folder;
  if (absolute_folder_from("TMPDIR", folder)) return folder;
  return "/tmp/";
}

}  // namespace platform::fs
