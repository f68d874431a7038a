/*
 * Turns a resource name into a path, refusing null, empty and escaping names.
 */
#include "effect/resources/effect_resource_path.h"

#include "model/extension/contained_path.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

std::optional<std::string> EffectResourcePath(const char* caller, int kind, const char* name) {
  if (name == nullptr) return std::nullopt;
  const bool fromProgramFolder = name[0] == '\\';
  // The backslash is only a marker: "\mesh\a.x" is checked and returned as "mesh\a.x". A lone
  // backslash leaves nothing and is refused without a log line.
  const char* relative = fromProgramFolder ? name + 1 : name;
  if (*relative == '\0') return std::nullopt;
  if (!IsContainedPath(relative)) {
    LogPrintf("%s: %s \"%s\"", caller, "the path leaves the program folder.", name);
    return std::nullopt;
  }
  if (fromProgramFolder) return std::string(relative);
  return std::string(GetResourcePathA(kind, relative));
}
