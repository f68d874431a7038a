#pragma once
// The commands that make one file from another take any number of such groups of arguments in
// one run: a build that writes a hundred files then starts the tool once, not a hundred times.

// Whether `argc` arguments are one or more whole groups of `size`.
inline bool IsWholeGroups(int argc, int size) { return argc >= size && argc % size == 0; }

// Calls `write(group)` for each group of `size` arguments in turn and returns the first nonzero
// exit code, leaving the later groups undone, or 0 when every group was written.
template <typename Write>
int WriteEachGroup(int argc, char** argv, int size, Write write) {
  for (int at = 0; at + size <= argc; at += size)
    if (const int code = write(argv + at); code != 0) return code;
  return 0;
}
