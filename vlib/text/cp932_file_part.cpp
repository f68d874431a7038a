/*
 * Walks forward from the start, remembering the position after the latest separator; a null path
 * gives an empty string.
 */
#include "vlib/text/cp932_file_part.h"

#include "vlib/text/cp932_lead_byte.h"

std::string FilePartCp932(const char* path) {
  if (path == nullptr) return std::string();
  size_t start = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(byte)) {
      // Skipping the terminator would run past the end.
      if (path[i + 1] == '\0') break;
      ++i;
    } else if (byte == '\\' || byte == '/') {
      start = i + 1;
    }
  }
  return std::string(path + start);
}
