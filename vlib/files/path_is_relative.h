#pragma once
// The shell's relative-path test for the paths the resource names give: a path that starts at a
// root ("\...", or "/..." as the file layer writes the program folder) or names a drive ("X:")
// is absolute; everything else is relative.

inline bool PathIsRelativeA(const char* path) {
  if (path == nullptr || path[0] == '\0') return true;
  if (path[0] == '\\' || path[0] == '/') return false;
  return path[1] != ':';
}
