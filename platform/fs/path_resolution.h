#pragma once
// Maps a path written for Windows onto the Linux file system: separators may be '\\' or '/',
// and each part is matched against the folder's entries without regard to case.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// resolve_path in storage the resolver keeps, so that a kept resolver resolves a path without
// allocating once its buffers have grown.
class PathResolver {
 public:
  // The answer stays valid until the next call; `path` must not view it.
  const ResolvedPath& resolve(std::string_view path);

 private:
  friend ResolvedPath resolve_path(std::string_view path);
  void resolve_into(std::string_view path, ResolvedPath& result);

  ResolvedPath result_;
  std::vector<std::string_view> parts_;
  // Whether a part and the next are separated by backslashes only: a Linux folder's own name may
  // hold a backslash ("we\ird game"), which is then a part of a name rather than a separator.
  std::vector<bool> backslash_after_;
  std::string candidate_;
  std::string probe_;
  std::string other_;
  std::string joined_;
};

// Whether two UTF-8 names are equal without regard to case (Unicode simple case folding;
// invalid UTF-8 compares byte for byte).
bool same_name_ignoring_case(std::string_view a, std::string_view b);

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace platform::fs
