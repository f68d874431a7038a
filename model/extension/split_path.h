#pragma once
// A code page 932 path in the four parts _splitpath gives: drive ("X:"), folder (up to and with
// the last '\' or '/'), base name, and extension (from the last '.' of the file name, with it).
// The trail byte of a double-byte character is never taken for a separator.
#include <string>

struct SplitPath {
  std::string drive;
  std::string folder;
  std::string base;
  std::string extension;
};

SplitPath SplitPathCp932(const char* path);
