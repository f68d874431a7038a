/*
 * Splits the path at both kinds of slash and refuses it at the first part equal to "..", leading
 * separator or colon; an empty path passes.
 */
#include "model/extension/contained_path.h"

#include "vlib/text/cp932_lead_byte.h"

bool IsContainedPath(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return false;
  size_t part_start = 0;
  // The extra step at the end checks a last part without a separator: "a\.." fails at i = 4.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && IsCp932LeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (i < path.size() && path[i] == ':') return false;
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (path.substr(part_start, i - part_start) == "..") return false;
      part_start = i + 1;
    }
  }
  return true;
}
