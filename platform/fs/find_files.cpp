#include "platform/fs/find_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/fs/file.h"
#include "platform/fs/path_resolution.h"

namespace platform::fs {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Matching works on whole UTF-8 characters so that '?' stands for one character.
std::vector<std::string> split_characters(const std::string& text) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    length = std::min(length, text.size() - i);
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// A name without wildcards names at most one entry; "." and ".." name none.
bool is_plain_name(std::string_view pattern) {
  return pattern.find_first_of("*?") == std::string_view::npos && pattern != "." && pattern != "..";
}

}  // namespace

uint64_t file_time_from_unix(int64_t seconds, int64_t nanoseconds) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  const int64_t ticks = (seconds + kSecondsFrom1601To1970) * 10000000 + nanoseconds / 100;
  return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
}

bool matches_wildcard(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  const std::vector<std::string> p = split_characters(pattern);
  const std::vector<std::string> n = split_characters(name);
  // Greedy matching with one back-track point for the last '*': linear in practice, and
  // never worse than |p| x |n|.
  size_t pi = 0, ni = 0, star = SIZE_MAX, star_ni = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      star = pi++;
      star_ni = ni;
    } else if (pi < p.size() && (p[pi] == "?" || same_name_ignoring_case(p[pi], n[ni]))) {
      ++pi;
      ++ni;
    } else if (star != SIZE_MAX) {
      pi = star + 1;
      ni = ++star_ni;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

// A finder used again keeps its text and its list of matches, so a warm lookup of one name
// allocates nothing.
bool FileFinder::first(const std::string& pattern_path, FoundFile& found, uint32_t& error) {
  count_ = 0;
  position_ = 0;
  size_t cut = pattern_path.size();
  while (cut > 0 && !is_separator(pattern_path[cut - 1])) --cut;
  const std::string_view pattern = std::string_view(pattern_path).substr(cut);
  if (pattern.empty()) {
    error = kErrorFileNotFound;
    return false;
  }
  const std::string_view folder = std::string_view(pattern_path).substr(0, cut);
  const char* native_folder = ".";
  if (!folder.empty()) {
    const ResolvedPath& resolved = resolver_.resolve(folder);
    if (!resolved.local || resolved.missing_parts > 0) {
      error = kErrorPathNotFound;
      return false;
    }
    native_folder = resolved.path.c_str();
  }
  std::unique_ptr<DIR, DirCloser> dir(opendir(native_folder));
  if (!dir) {
    error = kErrorPathNotFound;
    return false;
  }
  const int folder_fd = dirfd(dir.get());
  const auto add_match = [&](std::string_view name) {
    name_ = name;
    struct stat info;
    if (fstatat(folder_fd, name_.c_str(), &info, 0) != 0) return false;  // a dangling link
    if (count_ == matches_.size()) matches_.emplace_back();
    FoundFile& file = matches_[count_++];
    file.name = name_;
    file.is_directory = S_ISDIR(info.st_mode);
    file.size = file.is_directory ? 0 : static_cast<uint64_t>(info.st_size);
    file.last_write = file_time_from_unix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return true;
  };
  if (is_plain_name(pattern)) {
    // One name, as opening it finds it: spelled as asked, else the smallest name equal to it
    // without regard to case. A folder is listed only when the name is missing as spelled.
    if (!add_match(pattern)) {
      std::string& best = best_;
      best.clear();
      while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || !same_name_ignoring_case(name, pattern)) continue;
        if (best.empty() || name < best) best = name;
      }
      if (!best.empty()) add_match(best);
    }
  } else {
    const std::string wildcard(pattern);
    while (const dirent* entry = readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || !matches_wildcard(wildcard, name)) continue;
      add_match(name);
    }
  }
  // A stable order, so that "the first match" is the same on every machine.
  std::sort(matches_.begin(), matches_.begin() + static_cast<std::ptrdiff_t>(count_),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  if (count_ == 0) {
    error = kErrorFileNotFound;
    return false;
  }
  return next(found, error);
}

bool FileFinder::next(FoundFile& found, uint32_t& error) {
  if (position_ >= count_) {
    error = kErrorNoMoreFiles;
    return false;
  }
  found = matches_[position_++];
  error = kErrorSuccess;
  return true;
}

}  // namespace platform::fs
