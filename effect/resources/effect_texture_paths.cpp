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

struct texture_paths_t {
  std::wstring programFolder;
  std::map<std::string, std::string, std::less<>> byName;
  std::string uncached;
};

texture_paths_t& Paths() {
  static texture_paths_t paths;
  return paths;
}

}  // namespace

const char* EffectTexturePath(const char* name) {
  if (name == nullptr) return nullptr;
  texture_paths_t& paths = Paths();
  const std::wstring& folder = GetProgramFolder();
  if (folder != paths.programFolder) {
    paths.byName.clear();
    paths.programFolder = folder;
  }
  if (const auto kept = paths.byName.find(name); kept != paths.byName.end()) return kept->second.c_str();
  std::optional<std::string> path = EffectResourcePath("LoadEffectTexture", kEffectBitmapKind, name);
  if (!path) return nullptr;
  if (paths.byName.size() >= kMostKeptNames) {
    paths.uncached = std::move(*path);
    return paths.uncached.c_str();
  }
  return paths.byName.emplace(name, std::move(*path)).first->second.c_str();
}
