#include "script/data_name_check.h"

#include <cstring>

#include "vlib/log.h"

namespace {

bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Parts are split at "\" and "/" that are characters of their own: the second byte of a
// double-byte character (such as the one of "表") may have the value of "\".
bool LeavesTheData(const char* name) {
  if (name[0] == '\\' || name[0] == '/') return true;
  if (name[0] != '\0' && !IsLeadByte(static_cast<unsigned char>(name[0])) && name[1] == ':') return true;
  size_t partStart = 0;
  for (size_t i = 0;; ++i) {
    const char c = name[i];
    if (c == '\0' || c == '\\' || c == '/') {
      if (i - partStart == 2 && name[partStart] == '.' && name[partStart + 1] == '.') return true;
      if (c == '\0') return false;
      partStart = i + 1;
    } else if (IsLeadByte(static_cast<unsigned char>(c)) && name[i + 1] != '\0') {
      ++i;
    }
  }
}

}  // namespace

bool IsDataName(const char* command, const char* name) {
  if (!name || !LeavesTheData(name)) return true;
  LogPrintf("%s: the name [%s] lies outside the game data; refused", command, name);
  return false;
}
