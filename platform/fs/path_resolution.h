#pragma once
// Maps a path written for Windows onto the Linux file system: separators may be '\\' or '/',
// and each part is matched against the folder's entries without regard to case.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::fs {

struct ResolvedPath {
  // The native path: the parts found on disk as they are spelled there, then the parts that
  // were not found as they were given (so a file or folder about to be created keeps its name).
  std::string path;
  // How many parts, counted from the end, were not found; 0 when the whole path exists.
  size_t missing_parts = 0;
  // False for a path that can never name a local file (a network path "\\server\share").
  bool local = true;
};

// A path is absolute when it begins with '/'; otherwise it is taken from the current folder.
// An exact match of a part is preferred; among case-insensitive matches the smallest name in
// byte order wins, so the choice does not depend on the order of the folder's entries.
// "." and ".." parts are passed through; a trailing separator is kept.
ResolvedPath resolve_path(std::string_view path);

// Whether two UTF-8 names are equal without regard to case (Unicode simple case folding;
// invalid UTF-8 compares byte for byte).
bool same_name_ignoring_case(std::string_view a, std::string_view b);

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace platform::fs
