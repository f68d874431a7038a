/*
 * Creates uniquely named files by trying numbered names until one is free, and replaces whole
 * files by way of them. Creating one first sweeps the folder of leftovers, with the start of this
 * process as the dividing line between stale and possibly live files. Replacing a file creates
 * such a temporary, fills and flushes it, and moves it over the target; when a step fails after
 * creation the temporary is deleted.
 */
#include "platform/fs/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fs/file.h"
#include "platform/fs/move_file.h"
#include "platform/fs/path_resolution.h"

namespace platform::fs {
namespace {

// Where the search for a free number begins; only needs to differ between calls and processes.
uint32_t starting_number() {
  static uint32_t calls = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The process id separates processes that read the same clock value, and the counter separates
  // calls within one process.
  return static_cast<uint32_t>(now.tv_nsec ^ (getpid() << 4) ^ (calls++ * 0x9E37u));
}

// The first up to three characters (whole UTF-8 characters) of a prefix.
std::string short_prefix_of(const std::string& prefix) {
  std::string short_prefix;
  for (size_t i = 0, characters = 0; i < prefix.size() && characters < 3; ++characters) {
    size_t length = 1;
    // Bytes of the form 10xxxxxx continue a character, so they stay with the byte before them:
    // three characters such as "été" take five bytes.
    while (i + length < prefix.size() && (static_cast<unsigned char>(prefix[i + length]) & 0xC0) == 0x80)
      ++length;
    short_prefix += prefix.substr(i, length);
    i += length;
  }
  return short_prefix;
}

bool is_temp_name(const std::string& name, const std::string& short_prefix) {
  // The 8 covers four digits and ".tmp", so prefix "VRN" fits "VRN01AF.tmp" with 11 bytes.
  // Lower-case digits are refused because create_temp_file prints upper-case ones.
  if (name.size() != short_prefix.size() + 8 || name.compare(0, short_prefix.size(), short_prefix) != 0 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0)
    return false;
  for (size_t i = short_prefix.size(); i < short_prefix.size() + 4; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::islower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

// When this process started, on the wall clock that file times use. Read afresh each time, so
// that a forked child counts from its own start.
bool process_start_time(timespec& start) {
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (!file) return false;
  char text[1024];
  const size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[n] = '\0';
  // Field 22 (start time in clock ticks since boot), counted from the last ')': the process
  // name before it may hold blanks and parentheses.
  const char* at = std::strrchr(text, ')');
  if (!at) return false;
  unsigned long long ticks = 0;
  // The last ')' closes field 2, and each blank after it opens the next field, so the twentieth
  // blank leads to field 22.
  int field = 2;
  for (const char* p = at + 1; *p && field < 22; ++p) {
    if (*p == ' ' && ++field == 22) ticks = std::strtoull(p + 1, nullptr, 10);
  }
  if (field != 22) return false;
  const long per_second = sysconf(_SC_CLK_TCK);
  if (per_second <= 0) return false;
  timespec boot_now{}, wall_now{};
  clock_gettime(CLOCK_BOOTTIME, &boot_now);
  clock_gettime(CLOCK_REALTIME, &wall_now);
  // With 1000 s since boot and a start at tick 90000, at 100 ticks a second, the process began at
  // 900 s and is 100 s old; its start is the wall clock less 100 s.
  const long double since_boot = boot_now.tv_sec + boot_now.tv_nsec / 1e9L;
  const long double started = static_cast<long double>(ticks) / per_second;
  const long double wall = wall_now.tv_sec + wall_now.tv_nsec / 1e9L - (since_boot - started);
  start.tv_sec = static_cast<time_t>(wall);
  start.tv_nsec = static_cast<long>((wall - static_cast<long double>(start.tv_sec)) * 1e9L);
  return true;
}

bool older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool write_all(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int remove_stale_temp_files(const std::string& folder, const std::string& prefix) {
  timespec start{};
  // Without a start time, old files cannot be told from live ones, so nothing is removed.
  if (!process_start_time(start)) return 0;
  const ResolvedPath resolved = resolve_path(folder.empty() ? "." : folder);
  if (!resolved.local || resolved.missing_parts > 0) return 0;
  DIR* listing = opendir(resolved.path.c_str());
  if (!listing) return 0;
  const std::string short_prefix = short_prefix_of(prefix);
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (!is_temp_name(name, short_prefix)) continue;
    struct stat info;
    // AT_SYMLINK_NOFOLLOW examines a link itself, which then fails the regular-file test. Going
    // through the open listing keeps the check and the removal in the same folder, even if its
    // path is renamed meanwhile.
    if (fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        !older(info.st_mtim, start))
      continue;
    if (unlinkat(dirfd(listing), name.c_str(), 0) == 0) ++removed;
  }
  closedir(listing);
  return removed;
}

bool create_temp_file(const std::string& folder, const std::string& prefix, std::string& path,
                      uint32_t& error) {
  const ResolvedPath resolved = resolve_path(folder.empty() ? "." : folder);
  struct stat info;
  if (!resolved.local || resolved.missing_parts > 0 || stat(resolved.path.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    error = kErrorPathNotFound;
    return false;
  }
  const std::string short_prefix = short_prefix_of(prefix);
  // The sweep comes before the search, so names it frees can be used again. Its result is ignored
  // because leftovers do not prevent a new file.
  remove_stale_temp_files(folder, prefix);
  std::string given_folder = folder;
  // An empty folder stays empty, since adding '/' would turn the current folder into the root.
  if (!given_folder.empty() && !is_separator(given_folder.back())) given_folder += '/';

  const uint32_t start = starting_number();
  for (uint32_t attempt = 0; attempt < 0xFFFF; ++attempt) {
    // The remainder plus one stays within 1 to 65535: a start of 65534 gives FFFF first and 0001
    // next.
    const uint32_t number = ((start + attempt) % 0xFFFF) + 1;  // 1..FFFF
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", number);
    const std::string name = short_prefix + digits + ".tmp";
    File file;
    // kCreateNew makes creation itself the test for a free name, so two processes trying the same
    // number cannot both succeed.
    if (file.open(given_folder + name, kGenericWrite, 0, kCreateNew, kAttributeNormal, error)) {
      path = given_folder + name;
      error = kErrorSuccess;
      return true;
    }
    // Only a taken name is worth another number; other failures, such as a folder without write
    // permission, end the search with their own error.
    if (error != kErrorFileExists) return false;
  }
  error = kErrorFileExists;
  return false;
}

bool replace_file_contents(const std::string& path, const void* data, size_t size, uint32_t& error) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string temporary;
  if (!create_temp_file(folder, "VRN", temporary, error)) return false;
  const ResolvedPath resolved = resolve_path(temporary);
  // The file must still exist, as O_CREAT is absent, and O_NOFOLLOW refuses a link that has taken
  // its place.
  const int fd = ::open(resolved.path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  bool ok = fd >= 0 && write_all(fd, data, size) && fsync(fd) == 0;
  if (!ok) error = error_from_errno(errno);
  // close can report a late write failure. It counts only when everything before it succeeded, so
  // an earlier error is not overwritten.
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    error = error_from_errno(errno);
    ok = false;
  }
  // kMoveCopyAllowed is left out, so the target changes by a rename or not at all. If the move
  // fails after its rename, while flushing the folder, the unlink below finds no temporary left.
  if (ok && move_file(temporary, path, kMoveReplaceExisting | kMoveWriteThrough, error)) return true;
  ::unlink(resolved.path.c_str());
  return false;
}

}  // namespace platform::fs
