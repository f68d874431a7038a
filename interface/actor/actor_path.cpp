/*
 * Builds the upper-case path of a figure from the folder selector and model name of its record. A
 * path without ".." parts is only upper-cased; one that has them is split and resolved first. If
 * it climbs above the start, the result is an empty string and a log line.
 */
#include "interface/actor/actor_path.h"

#include <cstring>
#include <ios>
#include <string>
#include <string_view>
#include <vector>

#include "interface/actor/actor_info.h"
#include "vlib/log.h"

namespace velkor::Interface {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Compares whole parts, so "a..b" does not count as a parent step.
bool has_parent_part(std::string_view path) {
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (path.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

// Drops "." parts and empty parts and takes each ".." back one part; false when a ".." would
// climb above the start.
bool canonicalise(std::string_view path, std::string& out) {
  // These are views into path, so out must be a different string.
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // "ENEMY\..\OBJ\A" resolves to "OBJ\A", but in "ENEMY\..\..\A" the second ".." finds no part
      // left to drop.
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  out.clear();
  for (const std::string_view part : parts) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return true;
}

}  // namespace

velkor::string_t actor_path(const actorinf_t& record) {
  const std::string_view name(record.model_name, strnlen(record.model_name, sizeof record.model_name));
  // A selector of exactly 0 goes to "ENEMY".
  std::string path = record.folder_selector < 0.0f ? "OBJ\\" : "ENEMY\\";
  path += name;
  if (has_parent_part(path)) {
    std::string resolved;
    if (!canonicalise(path, resolved)) {
      GetLogStream() << "battle\\btActor(" << std::hex << std::showbase << record.key << std::dec << std::noshowbase
                     << "): figure name leaves the data folder: " << path << LOG::log_endl;
      return {};
    }
    path = std::move(resolved);
  }
  velkor::string_t result(path);
  result.make_upper();
  return result;
}

}  // namespace velkor::Interface
