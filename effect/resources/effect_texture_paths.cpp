#include "effect/resources/effect_texture_paths.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "effect/resources/effect_resource_path.h"
#include "vlib/files/file_layer.h"

namespace {

constexpr int kEffectBitmapKind = 19;
// Names come from the effects' code and data; past this many the paths are worked out each time.
constexpr size_t kMostKeptNames = 1024;

struct resource_paths_t {
  std::wstring programFolder;
  // By kind, then by name: both looked up without making a key.
  std::map<int, std::map<std::string, std::string, std::less<>>> byKind;
  size_t names = 0;
  std::string uncached;
};

resource_paths_t& Paths() {
  static resource_paths_t paths;
  return paths;
}

}  // namespace

const char* KeptEffectResourcePath(const char* caller, int kind, const char* name) {
  if (name == nullptr) return nullptr;
  resource_paths_t& paths = Paths();
  const std::wstring& folder = GetProgramFolder();
  if (folder != paths.programFolder) {
    paths.byKind.clear();
    paths.names = 0;
    paths.programFolder = folder;
  }
  if (const auto kind_paths = paths.byKind.find(kind); kind_paths != paths.byKind.end()) {
    if (const auto kept = kind_paths->second.find(name); kept != kind_paths->second.end()) {
      return kept->second.c_str();
    }
  }
  std::optional<std::string> path = EffectResourcePath(caller, kind, name);
  if (!path) return nullptr;
  if (paths.names >= kMostKeptNames) {
    paths.uncached = std::move(*path);
    return paths.uncached.c_str();
  }
  ++paths.names;
  return paths.byKind[kind].emplace(name, std::move(*path)).first->second.c_str();
}

const char* EffectTexturePath(const char* name) {
  return KeptEffectResourcePath("LoadEffectTexture", kEffectBitmapKind, name);
}
