/*
 * Keeps the process-wide lists of model objects, meshes and names in one static, and guards each
 * change and lookup with its recursive lock. The lists hold bare pointers and count no references.
 * A caller that needs a returned pointer to stay listed after the call must hold ModelLock()
 * around both.
 */
#include "model/object/model_registry.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct ModelRegistry {
  platform::sync::RecursiveLock lock;
  std::vector<D3DObject*> objects;
  std::vector<D3DMesh*> meshes;
  // Equal keys keep their insertion order, so the first of a key is the earliest registered.
  std::multimap<std::string, D3DObject*> names;
};

// Built on first use, so code running during static initialisation already finds a constructed
// registry.
ModelRegistry& Registry() {
  static ModelRegistry registry;
  return registry;
}

// Removes the first match and keeps the order of the rest; an item that is not listed changes
// nothing.
template <typename T>
void Unlist(std::vector<T*>& list, T* item) {
  const auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

}  // namespace

platform::sync::RecursiveLock& ModelLock() { return Registry().lock; }

void ListModelObject(D3DObject* object) {
  platform::sync::LockGuard guard(ModelLock());
  Registry().objects.push_back(object);
}

void UnlistModelObject(D3DObject* object) {
  platform::sync::LockGuard guard(ModelLock());
  Unlist(Registry().objects, object);
}

void ListModelMesh(D3DMesh* mesh) {
  platform::sync::LockGuard guard(ModelLock());
  Registry().meshes.push_back(mesh);
}

void UnlistModelMesh(D3DMesh* mesh) {
  platform::sync::LockGuard guard(ModelLock());
  Unlist(Registry().meshes, mesh);
}

void RegisterModelName(const std::string& key, D3DObject* object) {
  platform::sync::LockGuard guard(ModelLock());
  Registry().names.emplace(key, object);
}

void UnregisterModelName(const std::string& key, D3DObject* object) {
  platform::sync::LockGuard guard(ModelLock());
  auto& names = Registry().names;
  auto [first, last] = names.equal_range(key);
  // Objects can share a key, so the value decides which entry goes; erasing by key would drop the
  // others too.
  for (auto it = first; it != last; ++it) {
    if (it->second == object) {
      names.erase(it);
      return;
    }
  }
}

D3DObject* FindRegisteredModel(const std::string& key) {
  platform::sync::LockGuard guard(ModelLock());
  // The first entry not below the key is the earliest of equal ones, which find() does not
  // promise. For a missing key this is the next larger one, hence the comparison.
  const auto found = Registry().names.lower_bound(key);
  return found == Registry().names.end() || found->first != key ? nullptr : found->second;
}

void ClearModelNames() {
  platform::sync::LockGuard guard(ModelLock());
  Registry().names.clear();
}

// The shutdown releases the front object and asks again, so its loop ends only if the release
// unlists the object.
D3DObject* FirstModelObject() {
  platform::sync::LockGuard guard(ModelLock());
  return Registry().objects.empty() ? nullptr : Registry().objects.front();
}

D3DMesh* FirstModelMesh() {
  platform::sync::LockGuard guard(ModelLock());
  return Registry().meshes.empty() ? nullptr : Registry().meshes.front();
}
