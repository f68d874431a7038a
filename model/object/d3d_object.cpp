/*
 * Manages the life of a model object: creation and loading, its entry in the name registry, and
 * its teardown. Create hands out an object with one reference, and the last Release runs Destroy
 * before deleting it. The registry is keyed by the lowercased name, so lookup and naming lowercase
 * in the same way, and its entries change under the model lock.
 */
#include "model/object/d3d_object.h"

#include "model/object/allocate_hierarchy.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object_handler.h"
#include "model/object/model_log.h"
#include "model/object/model_registry.h"
#include "vlib/text/cp932_case.h"

D3DObject::D3DObject() {
  D3DXMatrixIdentity(&baseMatrix);
  D3DXMatrixIdentity(&worldMatrix);
  ListModelObject(this);
}

D3DObject::~D3DObject() = default;

HRESULT D3DObject::Create(D3DObject** out, const char* path, uint32_t meshOptions) {
  *out = nullptr;
  auto* object = new D3DObject();
  const HRESULT result = object->Load(path, meshOptions);
  if (FAILED(result)) {
    // Drops the only reference, so a half-loaded object is torn down by the same Destroy as a
    // complete one.
    object->Release();
    return result;
  }
  *out = object;
  return result;
}

HRESULT D3DObject::Load(const char* path, uint32_t meshOptions) {
  HRESULT result = LoadObject(path, meshOptions);
  if (SUCCEEDED(result) && controller) result = AssignEvent();
  if (FAILED(result)) LogModelFailure("D3DObject::Load", result, path);
  return result;
}

D3DObject* D3DObject::Find(const char* name) {
  if (!name || !*name) return nullptr;
  return FindRegisteredModel(LowerCaseCp932(name));
}

HRESULT D3DObject::SetName(const char* newName) {
  name = newName ? std::optional<std::string>(newName) : std::nullopt;
  std::string newKey = newName ? LowerCaseCp932(newName) : std::string();
  // Renaming "Cat" to "CAT" changes `name` but leaves the key "cat", so the registry entry is
  // untouched.
  if (newKey != key) {
    platform::sync::LockGuard guard(ModelLock());
    // The old entry must go before `key` is overwritten, since it is found by that key.
    if (!key.empty()) UnregisterModelName(key, this);
    key = std::move(newKey);
    if (!key.empty()) RegisterModelName(key, this);
  }
  return name ? S_OK : E_OUTOFMEMORY;
}

void D3DObject::Release() {
  if (--refCount == 0) {
    Destroy();
    delete this;
  }
}

void D3DObject::Destroy() {
  platform::sync::LockGuard guard(ModelLock());
  // Runs first, while the frames, controller and names are still there for the callback to read.
  if (destroyCallback) destroyCallback(this, destroyUserData);
  DestroyFrameHierarchy(std::exchange(rootFrame, nullptr));
  if (controller) std::exchange(controller, nullptr)->Release();
  sourcePath.reset();
  name.reset();
  animationNames.clear();
  keyTables.reset();
  handler.reset();
  modelInfo.reset();
  UnlistModelObject(this);
  if (!key.empty()) UnregisterModelName(key, this);
  key.clear();
}

void DestroyFrameHierarchy(D3DFrame* root) {
  // The tree is counted on its root, so it is destroyed only when the last holder lets go.
  if (!root || --root->refCount > 0) return;
  AllocateHierarchy releaser(nullptr);
  D3DXFrameDestroy(root, &releaser);
}
