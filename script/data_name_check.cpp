#include "script/data_name_check.h"

#include <cstring>

#include "vlib/log.h"

namespace {

bool LeavesTheData(const char* name) {
  if (name[0] == '\\' || name[0] == '/') return true;
  if (name[0] != '\0' && name[1] == ':') return true;
  const char* part = name;
  while (true) {
    const size_t length = std::strcspn(part, "\\/");
    if (length == 2 && part[0] == '.' && part[1] == '.') return true;
    if (part[length] == '\0') return false;
    part += length + 1;
  }
}

}  // namespace

bool IsDataName(const char* command, const char* name) {
  if (!name || !LeavesTheData(name)) return true;
  LogPrintf("%s: the name [%s] lies outside the game data; refused", command, name);
  return false;
}
