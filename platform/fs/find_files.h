#pragma once
// Lists the entries of a folder that match a wildcard pattern in the last part of a path, one
// at a time, as the Windows find-first and find-next calls do.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/path_resolution.h"

namespace platform::fs {

struct FoundFile {
  std::string name;         // the entry's name as spelled on disk (no folder)
  uint64_t size = 0;
  uint64_t last_write = 0;  // FILETIME: 100 ns units since 1601-01-01 UTC
  bool is_directory = false;
};

// FILETIME of a Unix time.
uint64_t file_time_from_unix(int64_t seconds, int64_t nanoseconds);

// Whether `name` matches `pattern` without regard to case: '*' matches any run of characters,
// '?' any one character, and "*.*" matches every name, as Windows does.
bool matches_wildcard(const std::string& pattern, const std::string& name);

class FileFinder {
 public:
  // Starts a search; the folder part is resolved without regard to case. "." and ".." are
  // never listed. A last part without wildcards finds at most one entry, the one opening the
  // path finds (resolve_path's rule). False with kErrorFileNotFound when nothing matches,
  // kErrorPathNotFound when the folder is missing.
  bool first(const std::string& pattern_path, FoundFile& found, uint32_t& error);
  // The next match; false with kErrorNoMoreFiles at the end.
  bool next(FoundFile& found, uint32_t& error);

 private:
  // Only the first count_ matches are this search's; the rest keep their storage for the next.
  std::vector<FoundFile> matches_;
  size_t count_ = 0;
  size_t position_ = 0;
  PathResolver resolver_;
  std::string name_;
  std::string best_;
};

}  // namespace platform::fs
