#include <memory>
#include <string>
#include <unordered_map>

#include "vlib/text/cp932_case.h"
#include "device/sprite/sprite_data.h"

namespace {

constexpr size_t kResourceNameMax = 32767;

// Loaded sprite files by normalised resource name; an entry lives while sprites count on it.
// Main thread only.
std::unordered_map<std::string, std::unique_ptr<SpriteData>>& Registry() {
  static std::unordered_map<std::string, std::unique_ptr<SpriteData>> registry;
  return registry;
}

std::string RegistryKey(const char* resourceName) {
  std::string_view name(resourceName ? resourceName : "");
  if (name.size() > kResourceNameMax) name = name.substr(0, kResourceNameMax);
  return UpperCaseCp932(name);
}

}  // namespace

SpriteData* AcquireSpriteData(const char* resourceName, uint32_t mipLevels) {
  const std::string key = RegistryKey(resourceName);
  auto& registry = Registry();
  if (const auto found = registry.find(key); found != registry.end()) {
    ++found->second->refCount;
    return found->second.get();
  }
  // Registered before the file is read, and taken out again when the read fails.
  SpriteData* data = registry.emplace(key, std::make_unique<SpriteData>()).first->second.get();
  data->name = key;
  if (!data->Load(resourceName, mipLevels)) {
    registry.erase(key);
    return nullptr;
  }
  return data;
}

void ReleaseSpriteData(SpriteData* data) {
  if (data == nullptr || --data->refCount > 0) return;
  auto& registry = Registry();
  const auto found = registry.find(data->name);
  if (found != registry.end() && found->second.get() == data) registry.erase(found);
}

SpriteData* FindSpriteData(const char* resourceName) {
  const auto found = Registry().find(RegistryKey(resourceName));
  return found == Registry().end() ? nullptr : found->second.get();
}
