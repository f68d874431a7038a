/*
 * Finds the last separator and the last dot after it in one forward scan, then cuts the path
 * there. Null gives four empty parts.
 */
#include "model/extension/split_path.h"

#include <cstring>

#include "vlib/text/cp932_lead_byte.h"

SplitPath SplitPathCp932(const char* path) {
  SplitPath parts;
  if (path == nullptr) return parts;
  const size_t length = std::strlen(path);
  size_t start = 0;
  if (length >= 2 && path[1] == ':') {
    parts.drive.assign(path, 2);
    start = 2;
  }
  size_t file_start = start;
  size_t last_dot = std::string::npos;
  for (size_t i = start; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    // A trail byte can equal '\', so both bytes of a character are skipped.
    if (IsCp932LeadByte(byte) && i + 1 < length) {
      ++i;
    } else if (byte == '\\' || byte == '/') {
      file_start = i + 1;
      // A dot in a folder name starts no extension: "a.b\c" has none.
      last_dot = std::string::npos;
    } else if (byte == '.') {
      last_dot = i;
    }
  }
  parts.folder.assign(path + start, file_start - start);
  const size_t base_end = last_dot != std::string::npos ? last_dot : length;
  parts.base.assign(path + file_start, base_end - file_start);
  parts.extension.assign(path + base_end, length - base_end);
  return parts;
}
