#include "platform/sysinfo/text_file.h"

#include <cstdio>

namespace platform::sysinfo {

std::string ReadSystemTextFile(const char* path) {
  // Files under /proc report a size of 0, so read until the end; the cap keeps a strange file
  // from growing the text without bound.
  constexpr size_t kMaxSize = 4u << 20;
  std::string text;
  FILE* file = std::fopen(path, "rb");
  if (!file) return text;
  char buffer[8192];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < kMaxSize) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

}  // namespace platform::sysinfo
